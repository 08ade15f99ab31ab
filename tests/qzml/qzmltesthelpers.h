#pragma once

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <framework/qzml/qzml.h>

namespace qzmltest {

inline QZMLDocumentPtr parseText(const std::string& text, const std::string& source = "test.qzml")
{
    std::istringstream in(text);
    return QZMLDocument::parse(in, source);
}

/// The message of the QZMLException that parsing the text raises, or "" when it parses.
inline std::string parseError(const std::string& text, const std::string& source = "test.qzml")
{
    try {
        parseText(text, source);
    } catch(const QZMLException& e) {
        return e.what();
    }
    return std::string();
}

/// Compares two trees field by field, null children included.
inline void expectSameTree(const QZMLNodePtr& expected, const QZMLNodePtr& actual, const std::string& path = "/")
{
    SCOPED_TRACE(path);
    ASSERT_TRUE(expected && actual);
    EXPECT_EQ(expected->tag(), actual->tag());
    EXPECT_EQ(expected->rawValue(), actual->rawValue());
    EXPECT_EQ(expected->isUnique(), actual->isUnique());
    EXPECT_EQ(expected->isNull(), actual->isNull());
    ASSERT_EQ(expected->size(), actual->size());
    for(int i = 0; i < expected->size(); ++i)
        expectSameTree(expected->atIndex(i), actual->atIndex(i), path + std::to_string(i) + "/");
}

} // namespace qzmltest
