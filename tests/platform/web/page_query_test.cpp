/*
 * Checks that a query string is cut into names and values, with escapes turned into bytes, the
 * last of a repeated name winning, and a name that is absent told apart from one without a value.
 */
#include "platform/web/page_query.h"

#include <gtest/gtest.h>

namespace vorella {
namespace {

TEST(PageQuery, ValuesAsTheirBytes) {
  const PageQuery query("?time=07%3A15%3A30.25&keys=k%00%3B%0d%FFx+y&rings=&scale=1&scale=whole&z");
  EXPECT_EQ(query.value("time"), "07:15:30.25");
  // The length is given because a plain literal would end at the zero byte: k, 0, semicolon,
  // carriage return, 0xFF, x, the space made from the plus sign, and y are 8 bytes.
  EXPECT_EQ(query.value("keys"), std::string("k\0;\r\xFFx y", 8));
  EXPECT_EQ(query.value("rings"), "");
  EXPECT_EQ(query.value("scale"), "whole");  // the last one given
  EXPECT_EQ(query.value("z"), "");
  EXPECT_EQ(query.value("step"), std::nullopt);
  EXPECT_EQ(percent_decoded("100%"), "100%");
  EXPECT_EQ(percent_decoded("%4"), "%4");
  EXPECT_EQ(percent_decoded("%zz%2B"), "%zz+");
  EXPECT_EQ(PageQuery("").value("time"), std::nullopt);
}

}  // namespace
}  // namespace vorella
