// The FNV-1a field hasher: the published 64-bit vectors, and fields fed
// little-endian at their own widths.
#include <gtest/gtest.h>

#include "core/StateHasher.h"

TEST(StateHasher, PublishedVectorsAndFieldWidths) {
    StateHasher empty;
    EXPECT_EQ(empty.Value(), 0xcbf29ce484222325ull);
    StateHasher a;
    a.U8('a');
    EXPECT_EQ(a.Value(), 0xaf63dc4c8601ec8cull);
    StateHasher foobar;
    const uint8_t text[] = {'f', 'o', 'o', 'b', 'a', 'r'};
    foobar.Bytes(text, sizeof text);
    EXPECT_EQ(foobar.Value(), 0x85944171f73967e8ull);
    // 0x6f66 as 16 bits is "fo"; as 32 bits "fo\0\0".
    StateHasher fo;
    fo.U16(0x6f66);
    StateHasher fo2;
    fo2.U8('f');
    fo2.U8('o');
    EXPECT_EQ(fo.Value(), fo2.Value());
    StateHasher wide;
    wide.I32(0x6f66);
    const uint8_t four[] = {'f', 'o', 0, 0};
    StateHasher wide2;
    wide2.Bytes(four, 4);
    EXPECT_EQ(wide.Value(), wide2.Value());
    EXPECT_NE(wide.Value(), fo.Value());
    StateHasher minus;
    minus.I16(-2);
    StateHasher bytes;
    bytes.U8(0xFE);
    bytes.U8(0xFF);
    EXPECT_EQ(minus.Value(), bytes.Value());
}
