#pragma once

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

// Names for the cases of value-parameterised tests. Without a name GoogleTest numbers the cases,
// and ctest's test names would show a case it cannot print as raw bytes, which change from build
// to build. A name taken from the case is readable and the same in every build:
//
//     INSTANTIATE_TEST_SUITE_P(Table, ExportStlFile, ::testing::Values(...),
//                              CaseNameFrom<&StlCase::what>());

// A test name made of a case's text: letters and digits stay, every run of other characters
// becomes one '_'. GoogleTest refuses two cases of one table with the same name.
inline std::string CaseName(std::string_view text)
{
    std::string name;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? std::string("empty") : name;
}

inline std::string CaseName(const char* text)
{
    return text == nullptr ? std::string("none") : CaseName(std::string_view(text));
}

// Names each case by one of its text members.
template <auto Member> struct CaseNameFrom {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return CaseName(info.param.*Member);
    }
};

// Names each case of a table of texts by the text itself.
struct CaseNameFromValue {
    template <class Text> std::string operator()(const ::testing::TestParamInfo<Text>& info) const
    {
        return CaseName(info.param);
    }
};

// Names the two cases of a ::testing::Bool() table. In the macro's arguments it needs parentheses
// round it, for the comma: (CaseNameOfBool{"WithTexture", "WithoutTexture"}).
struct CaseNameOfBool {
    const char* whenTrue;
    const char* whenFalse;

    std::string operator()(const ::testing::TestParamInfo<bool>& info) const
    {
        return info.param ? whenTrue : whenFalse;
    }
};

// Names each case of a table of whole numbers by a prefix and the number: "Degrees180",
// "DegreesMinus180".
struct CaseNameOfNumber {
    const char* prefix;

    template <class Number>
    std::string operator()(const ::testing::TestParamInfo<Number>& info) const
    {
        const long long value = info.param;
        return std::string(prefix) + (value < 0 ? "Minus" : "") + std::to_string(std::llabs(value));
    }
};
