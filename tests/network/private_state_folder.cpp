// Games that differ write their commands to the user's state folder: a test
// program that links this file has a folder of its own for them, made
// before its tests and removed after them.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

class PrivateStateFolder : public testing::Environment {
public:
    void SetUp() override
    {
        char name[] = "/tmp/dromelka-state-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        setenv("XDG_STATE_HOME", name, 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

private:
    std::string folder_;
};

testing::Environment *const state_folder = testing::AddGlobalTestEnvironment(new PrivateStateFolder);

}  // namespace
