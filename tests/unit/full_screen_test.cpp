// Where the picture stands on screens of many sizes.

#include <gtest/gtest.h>

#include "program/full_screen.h"

namespace {

struct FitCase {
    int screen_width, screen_height;
    double scale;
    int x, y, width, height;
};

TEST(FullScreen, ThePictureFillsTheScreenInWholePixelCellsCentred)
{
    const FitCase cases[] = {
        {800, 600, 1.0, 0, 0, 800, 600},         // the window itself
        {1920, 1080, 1.8, 240, 0, 1440, 1080},   // cells of 72 pixels
        {1280, 1024, 1.6, 0, 32, 1280, 960},     // wider than tall, bars above and below
        {3840, 2160, 3.6, 480, 0, 2880, 2160},
        {640, 480, 0.8, 0, 0, 640, 480},         // smaller than the window: shrunk
        {1080, 1920, 1.35, 0, 555, 1080, 810},   // a screen on its side
        {1366, 768, 1.275, 173, 1, 1020, 765},   // 768 is no multiple of 15 rows
    };
    for (const FitCase &c : cases) {
        PictureFit fit = fit_picture(c.screen_width, c.screen_height);
        SCOPED_TRACE(std::to_string(c.screen_width) + "x" + std::to_string(c.screen_height));
        EXPECT_DOUBLE_EQ(fit.scale, c.scale);
        EXPECT_EQ(fit.x, c.x);
        EXPECT_EQ(fit.y, c.y);
        EXPECT_EQ(fit.width, c.width);
        EXPECT_EQ(fit.height, c.height);
    }
}

}  // namespace
