// Each case of a table of test cases named by its own name field, so that
// a failure says which case it was in words.
#pragma once

#include <string>

#include <gtest/gtest.h>

struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case> &info) const
    {
        return info.param.name;
    }
};
