// The text table of materials and the file the writer makes of it.
#include "data/kmfwriter/KmfWriter.h"
#include "platform/io/BinaryStream.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kv::kmf;

TEST(KmfWriter, TableBecomesTheFileLayout)
{
    const auto materials = parseMaterialTable(R"(# comment
material 鉄-A kind 3   # trailing comment
  mu_r 1000
end

material MAG kind 9
  -1000  0.5
      0  1.2
end
material PM kind 7
  remanence 1.1
end
)");
    ASSERT_EQ(materials.size(), 3u);
    kv::io::BinaryReader in(encodeMaterialFile(materials));
    EXPECT_EQ(in.int32(), 3);
    const std::pair<int, const char*> names[] = {{3, "鉄-A"}, {9, "MAG"}, {7, "PM"}};
    for (auto [kind, name] : names) {
        EXPECT_EQ(in.int16(), kind);
        EXPECT_EQ(in.cp932Field(20), kv::text::fixedField(kv::text::utf8ToCp932(name), 20));
    }
    in.float64();
    EXPECT_EQ(in.int32(), 0);
    EXPECT_EQ(in.float64(), 1000 * kMu0);
    in.float64();
    EXPECT_EQ(in.int32(), 2);
    for (double v : {-1000.0, 0.5, 0.0, 1.2})
        EXPECT_EQ(in.float64(), v);
    in.float64();
    EXPECT_EQ(in.int32(), 0);
    EXPECT_EQ(in.float64(), 1.1);
    EXPECT_TRUE(in.atEnd());
}

TEST(KmfWriter, MistakesNameTheirLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"material A kind 3\n  1 x\nend\n", "line 2"},
        {"material A kind 3\n  1 2 3\nend\n", "line 2"},
        {"\nmaterial ABCDEFGHIJKLMNOPQRSTU kind 3\nend\n", "line 2"},
        {"material A kind 3\n", "line 1"},
        {"mu_r 3\n", "line 1"},
    };
    for (auto [text, where] : cases) {
        SCOPED_TRACE(text);
        try {
            parseMaterialTable(text);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(where, 0), 0u) << e.what();
        }
    }
}
