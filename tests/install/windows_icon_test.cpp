// The Windows program file carries the icon group "IKONA" with one 40x40
// picture. The executable cannot be linked here, so the resource script is
// compiled with mingw's windres and the .res it makes is read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

static const int RT_ICON = 3;
static const int RT_GROUP_ICON = 14;

// One entry of a .res file; a type or name given as a string has id -1.
struct Resource {
    int type_id;
    std::string type_name;
    int name_id;
    std::string name;
    std::vector<unsigned char> data;
};

static unsigned read_u16(const std::vector<unsigned char> &b, size_t at)
{
    return b.at(at) | b.at(at + 1) << 8;
}

static unsigned read_u32(const std::vector<unsigned char> &b, size_t at)
{
    return read_u16(b, at) | read_u16(b, at + 2) << 16;
}

// A type or a name: 0xFFFF and a number, or a zero-ended UTF-16 string
// (read here as ASCII, which is all resource names in our script use).
static size_t read_id(const std::vector<unsigned char> &b, size_t at, int *id, std::string *name)
{
    if (read_u16(b, at) == 0xFFFF) {
        *id = read_u16(b, at + 2);
        return at + 4;
    }
    *id = -1;
    for (; read_u16(b, at) != 0; at += 2)
        name->push_back(static_cast<char>(read_u16(b, at)));
    return at + 2;
}

static size_t align4(size_t at)
{
    return (at + 3) & ~size_t(3);
}

static std::vector<Resource> parse_res(const std::vector<unsigned char> &b)
{
    std::vector<Resource> found;
    for (size_t at = 0; at + 8 <= b.size();) {
        size_t data_size = read_u32(b, at);
        size_t header_size = read_u32(b, at + 4);
        Resource r;
        size_t next = read_id(b, at + 8, &r.type_id, &r.type_name);
        read_id(b, next, &r.name_id, &r.name);
        size_t data = at + header_size;
        r.data.assign(b.begin() + data, b.begin() + data + data_size);
        // The .res starts with an empty entry that only marks the format.
        if (data_size > 0 || r.type_id != 0)
            found.push_back(r);
        at = align4(data + data_size);
    }
    return found;
}

class windows_icon : public ::testing::Test {
protected:
    std::vector<Resource> resources;

    void SetUp() override
    {
        std::filesystem::create_directories(WORK_DIR);
        std::string res = std::string(WORK_DIR) + "/dromelka.res";
        std::filesystem::remove(res);
        std::string command = std::string("\"") + WINDRES + "\" --preprocessor=cpp -i \"" +
                              RESOURCE_SCRIPT + "\" -O res -o \"" + res + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0)
            << "windres could not compile the resource script: " << command
            << " (Debian package binutils-mingw-w64-x86-64)";
        std::ifstream in(res, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        resources = parse_res(bytes);
    }

    const Resource *find(int type_id, int name_id, const std::string &name) const
    {
        for (const Resource &r : resources) {
            if (r.type_id == type_id && r.name_id == name_id && r.name == name)
                return &r;
        }
        return nullptr;
    }
};

TEST_F(windows_icon, the_only_icon_group_is_ikona_with_one_40x40_picture)
{
    int groups = 0;
    for (const Resource &r : resources)
        groups += r.type_id == RT_GROUP_ICON;
    ASSERT_EQ(groups, 1) << "the program file should carry exactly one icon group";

    const Resource *group = find(RT_GROUP_ICON, -1, "IKONA");
    ASSERT_NE(group, nullptr) << "no icon group named \"IKONA\"";
    // GRPICONDIR: reserved, type 1 (icon), count; then 14-byte entries.
    ASSERT_GE(group->data.size(), 6u + 14u);
    EXPECT_EQ(read_u16(group->data, 2), 1u);
    ASSERT_EQ(read_u16(group->data, 4), 1u) << "\"IKONA\" should hold a single picture";
    EXPECT_EQ(group->data[6], 40) << "picture width";
    EXPECT_EQ(group->data[7], 40) << "picture height";

    // The picture itself: a bitmap whose height counts the colour rows and
    // the transparency mask, so twice the icon's height.
    const Resource *picture = find(RT_ICON, static_cast<int>(read_u16(group->data, 6 + 12)), "");
    ASSERT_NE(picture, nullptr) << "the group names a picture that is not in the file";
    ASSERT_GE(picture->data.size(), 40u);
    EXPECT_EQ(read_u32(picture->data, 0), 40u) << "BITMAPINFOHEADER size";
    EXPECT_EQ(read_u32(picture->data, 4), 40u) << "bitmap width";
    EXPECT_EQ(read_u32(picture->data, 8), 80u) << "bitmap height with its mask";
}
