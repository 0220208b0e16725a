// docs/formats.md carries the network layouts as the code's tables print
// them (tools/net_layouts), so the page cannot drift from the code.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "net/GameMessages.h"

TEST(NetLayoutsDoc, FormatsPageMatchesTheCode) {
    std::ifstream in(std::string(VARNOK_SOURCE_DIR) + "/docs/formats.md");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    const std::string page = text.str();
    const std::string begin = "<!-- net-layouts begin (tools/net_layouts) -->\n";
    const std::string end = "<!-- net-layouts end -->";
    const size_t from = page.find(begin);
    const size_t to = page.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string printed = page.substr(from + begin.size(), to - from - begin.size());
    EXPECT_TRUE(printed == "\n" + NetLayoutsMarkdown())
        << "docs/formats.md differs from the code's layouts: replace the part between the markers with a blank line "
           "and the output of build-test/tools/net_layouts";
}
