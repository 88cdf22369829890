/*
 * Undoes the enlargement of fit_picture by reading one window pixel for each game pixel, and
 * searches the bars around the fitted area for stray colour. Both functions work from the same
 * fit, so what one reads as picture the other leaves out as bar.
 */
#include "fitted_picture.h"

#include "program/full_screen.h"
#include "render/render.h"

Picture picture_in(const Picture &window)
{
    if (window.width == PICTURE_WIDTH && window.height == PICTURE_HEIGHT)
        return window;
    if (window.width == 0)
        return window;
    PictureFit fit = fit_picture(window.width, window.height);
    Picture picture = blank_picture(PICTURE_WIDTH, PICTURE_HEIGHT);
    // The added half aims at a pixel's centre: at scale 2, x = 3 reads column fit.x + 7.
    for (int y = 0; y < PICTURE_HEIGHT; y++)
        for (int x = 0; x < PICTURE_WIDTH; x++)
            picture.at(x, y) = window.at(fit.x + int((x + 0.5) * fit.scale),
                                         fit.y + int((y + 0.5) * fit.scale));
    return picture;
}

std::string bar_off_black(const Picture &window)
{
    PictureFit fit = fit_picture(window.width, window.height);
    for (int y = 0; y < window.height; y++)
        for (int x = 0; x < window.width; x++) {
            bool inside = x >= fit.x && x < fit.x + fit.width && y >= fit.y &&
                          y < fit.y + fit.height;
            if (!inside && !(window.at(x, y) == Rgb{0, 0, 0}))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return "";
}
