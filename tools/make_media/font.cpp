// The bitmap font: DejaVu Sans Mono at 16 px, found through fontconfig and
// drawn glyph by glyph into the layout al_grab_font_from_bitmap reads.

#include "make_media.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_ttf.h>

#include <cstdio>
#include <sstream>

const char *FONT_FAMILY = "DejaVu Sans Mono";
const int FONT_PIXELS = 16;
// From the space through Latin-1 to the end of Latin Extended-A, which holds
// the Polish letters of the game's texts. The loader reads one range from
// the space on, so the codes between, the controls 127 to 159 among them,
// keep their cells; those of the controls stay empty.
const int FIRST_GLYPH = 32;
const int LAST_GLYPH = 0x17F;
const int FIRST_CONTROL = 127;
const int LAST_CONTROL = 159;
const int GLYPHS_PER_ROW = 16;

// fc-match's answer: the file, and the comma-separated family names of the
// font in it.
struct FontMatch {
    std::string families;
    std::string file;
};

static bool ask_fc_match(const std::string &family, FontMatch &match)
{
    // The family is ours, not the user's, so single quotes are enough.
    std::string command = "fc-match -f '%{family}\\n%{file}' '" + family + "' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    std::string answer;
    char buffer[256];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        answer.append(buffer, got);
    if (pclose(pipe) != 0)
        return false;
    size_t newline = answer.find('\n');
    if (newline == std::string::npos)
        return false;
    match.families = answer.substr(0, newline);
    match.file = answer.substr(newline + 1);
    return !match.file.empty();
}

static bool has_family(const std::string &families, const std::string &family)
{
    std::istringstream names(families);
    std::string name;
    while (std::getline(names, name, ','))
        if (name == family)
            return true;
    return false;
}

// The file holding FAMILY, or "" after saying why on stderr.  fc-match
// always answers with some font, the nearest it has, so the answer counts
// only when that font is of the family asked for: a stand-in would change
// every glyph of the sheet.
static std::string find_font_file(const std::string &family)
{
    FontMatch match;
    if (!ask_fc_match(family, match)) {
        std::fprintf(stderr, "make_media: cannot ask fontconfig for the font \"%s\" "
                             "(is fc-match, Debian package fontconfig, installed?)\n", family.c_str());
        return "";
    }
    if (!has_family(match.families, family)) {
        std::fprintf(stderr, "make_media: the font \"%s\" is not installed; fontconfig offers "
                             "\"%s\" (%s) instead (Debian package fonts-dejavu-core has it)\n",
                     family.c_str(), match.families.c_str(), match.file.c_str());
        return "";
    }
    return match.file;
}

// The colour at (0, 0) separates glyph cells, cells are scanned row by row
// from code 32.
ALLEGRO_BITMAP *draw_font_sheet()
{
    std::string path = find_font_file(FONT_FAMILY);
    if (path.empty())
        return nullptr;
    ALLEGRO_FONT *ttf = al_load_ttf_font(path.c_str(), FONT_PIXELS, 0);
    if (!ttf) {
        std::fprintf(stderr, "make_media: cannot load %s\n", path.c_str());
        return nullptr;
    }
    int cell_w = al_get_glyph_advance(ttf, 'M', ALLEGRO_NO_KERNING);
    int cell_h = al_get_font_line_height(ttf);
    int count = LAST_GLYPH - FIRST_GLYPH + 1;
    int rows = (count + GLYPHS_PER_ROW - 1) / GLYPHS_PER_ROW;
    int sheet_w = 1 + GLYPHS_PER_ROW * (cell_w + 1);
    int sheet_h = 1 + rows * (cell_h + 1);

    ALLEGRO_BITMAP *cell = al_create_bitmap(cell_w, cell_h);
    ALLEGRO_BITMAP *sheet = al_create_bitmap(sheet_w, sheet_h);
    ALLEGRO_BITMAP *old = al_get_target_bitmap();
    al_set_target_bitmap(sheet);
    al_clear_to_color(al_map_rgb(255, 0, 255));
    for (int i = 0; i < count; i++) {
        al_set_target_bitmap(cell);
        al_clear_to_color(al_map_rgba(0, 0, 0, 0));
        int code = FIRST_GLYPH + i;
        if (code < FIRST_CONTROL || code > LAST_CONTROL)
            al_draw_glyph(ttf, al_map_rgb(255, 255, 255), 0, 0, code);
        int x0 = 1 + (i % GLYPHS_PER_ROW) * (cell_w + 1);
        int y0 = 1 + (i / GLYPHS_PER_ROW) * (cell_h + 1);
        // Coverage becomes the alpha of pure white: the drawn cell holds
        // premultiplied grey, and the loader premultiplies again.
        al_set_target_bitmap(sheet);
        for (int y = 0; y < cell_h; y++) {
            for (int x = 0; x < cell_w; x++) {
                unsigned char r, g, b, a;
                al_unmap_rgba(al_get_pixel(cell, x, y), &r, &g, &b, &a);
                al_put_pixel(x0 + x, y0 + y, a ? al_map_rgba(255, 255, 255, a) : al_map_rgba(0, 0, 0, 0));
            }
        }
    }
    al_set_target_bitmap(old);
    al_destroy_bitmap(cell);
    al_destroy_font(ttf);
    return sheet;
}
