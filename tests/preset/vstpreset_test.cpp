// The .vstpreset reader and writer on hand-made files: the layout written
// byte for byte, and every malformed file refused with what is wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "tools/preset/vstpreset.h"

namespace {

// The 32 digits fill bytes 8 to 39 of a file. They are uppercase because the tests expect the
// writer to store them so, whatever case it is given.
const std::string ourId = "178C272195E6EEA8716FBEB299CBB687";
// Its 24 bytes enter the offset sums of the tests below: the chunk starts at byte 48, so whatever
// follows it starts at 72.
const std::vector<unsigned char> state = {0x00, 0x00, 0x7A, 0x44, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F,
                                          0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};

// Starts at the highest byte and shifts downwards, so the stored bytes 53 00 00 00 come out as
// 0x53, or 83. There is no bounds check: at + bytes must stay within b.
uint64_t le(const std::vector<unsigned char>& b, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

// Overwrites bytes in place, lowest first, and leaves the file's length alone. Bits of v above the
// given width are dropped, so uint64_t(-1) written in 4 bytes gives four FF bytes, a 32-bit -1.
void putLe(std::vector<unsigned char>* b, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) (*b)[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Returns the reader's message, which is empty when the file was accepted.
std::string read(const std::vector<unsigned char>& file, PresetContents* out, const std::string& id = ourId) {
  return presetRead(file.data(), file.size(), id, out);
}

TEST(VstPresetWrite, LaysOutHeaderChunksAndList) {
  const std::string xml = "<MetaInfo/>";
  const std::vector<unsigned char> f = presetWrite(ourId, state, xml);
  // With the 11 bytes of XML this is 131. It has to be an ASSERT, because the checks below index
  // by offset and would read past the end of a shorter vector.
  ASSERT_EQ(f.size(), 48 + 24 + xml.size() + 8 + 2 * 20);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "VST3");
  EXPECT_EQ(le(f, 4, 4), 1u);
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 40), ourId);
  const size_t list = 48 + 24 + xml.size();
  EXPECT_EQ(le(f, 40, 8), list);
  EXPECT_EQ(std::vector<unsigned char>(f.begin() + 48, f.begin() + 72), state);
  EXPECT_EQ(std::string(f.begin() + 72, f.begin() + 72 + xml.size()), xml);
  EXPECT_EQ(std::string(f.begin() + list, f.begin() + list + 4), "List");
  EXPECT_EQ(le(f, list + 4, 4), 2u);
  struct Entry {
    const char* id;
    uint64_t offset, size;
  };
  // Offsets count from the start of the file, not from the list or the end of the header: Info
  // starts at 72, where the 24 bytes at 48 end.
  const Entry entries[] = {{"Comp", 48, 24}, {"Info", 72, xml.size()}};
  for (size_t i = 0; i < 2; ++i) {
    // An entry is a 4-byte ID, an 8-byte offset and an 8-byte size. After the 8-byte list head the
    // two entries start at 91 and 111.
    const size_t e = list + 8 + 20 * i;
    EXPECT_EQ(std::string(f.begin() + e, f.begin() + e + 4), entries[i].id);
    EXPECT_EQ(le(f, e + 4, 8), entries[i].offset);
    EXPECT_EQ(le(f, e + 12, 8), entries[i].size);
  }
}

TEST(VstPresetWrite, WithoutMetaInfoHasOneChunkAndIdsInUppercase) {
  const std::vector<unsigned char> f = presetWrite("178c272195e6eea8716fbeb299cbb687", state, "");
  // Empty meta info leaves out the chunk and its entry alike, so the list moves up to 72, its
  // count is at 76 and the file is 100 bytes long.
  ASSERT_EQ(f.size(), 48u + 24 + 8 + 20);
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 40), ourId);
  EXPECT_EQ(le(f, 72 + 4, 4), 1u);
}

TEST(VstPresetRead, ReadsBackWhatWasWritten) {
  // The empty string covers a file with no Info chunk, for which metaInfo has to come back empty
  // as well.
  for (const std::string& xml : {std::string(), std::string("<?xml version=\"1.0\"?><MetaInfo/>")}) {
    PresetContents c;
    EXPECT_EQ(read(presetWrite(ourId, state, xml), &c), "");
    EXPECT_EQ(c.classId, ourId);
    EXPECT_EQ(c.component, state);
    EXPECT_EQ(c.metaInfo, xml);
    EXPECT_FALSE(c.hasController);
  }
}

// A file with a Cont chunk, chunks in any order, a lowercase class ID: as the
// SDK's writer and other hosts may lay them out.
TEST(VstPresetRead, TakesOtherWritersLayouts) {
  std::vector<unsigned char> f = presetWrite(ourId, state, "<MetaInfo/>");
  const size_t list = le(f, 40, 8);
  // Swap the two entries, and turn the Info chunk into an empty Cont chunk.
  std::vector<unsigned char> first(f.begin() + list + 8, f.begin() + list + 28);
  // The Comp entry was saved in first before this line overwrites it. The chunks themselves stay
  // where they are; just the order in the list changes.
  std::copy(f.begin() + list + 28, f.begin() + list + 48, f.begin() + list + 8);
  std::copy(first.begin(), first.end(), f.begin() + list + 28);
  // Renames the list entry alone. The XML bytes remain in the file, but no Info entry refers to
  // them now, which is why metaInfo is expected to be empty.
  std::memcpy(&f[list + 8], "Cont", 4);
  // The size field is 12 bytes into an entry. With size 0 the test shows that hasController
  // reports the chunk's presence, not its content.
  putLe(&f, list + 8 + 12, 0, 8);
  for (size_t i = 8; i < 40; ++i) f[i] = static_cast<unsigned char>(std::tolower(f[i]));
  PresetContents c;
  EXPECT_EQ(read(f, &c), "");
  EXPECT_EQ(c.component, state);
  EXPECT_TRUE(c.hasController);
  EXPECT_EQ(c.metaInfo, "");
}

// One way to damage a valid 131-byte file. Keeping to a single kind of damage lets the expected
// message be tied to its cause.
struct BadFile {
  const char* name;
  std::function<void(std::vector<unsigned char>*)> spoil;
  const char* says;  // part of the reader's message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

class VstPresetRefuses : public testing::TestWithParam<BadFile> {};

// The list sits after the Comp chunk and an Info chunk of 11 bytes.
constexpr size_t kList = 48 + 24 + 11;
// Byte 91, the Comp entry. The Info entry follows 20 bytes later; within either one the offset
// field is at +4 and the size field at +12.
constexpr size_t kFirstEntry = kList + 8;

TEST_P(VstPresetRefuses, NamesWhatIsWrong) {
  std::vector<unsigned char> f = presetWrite(ourId, state, "<MetaInfo/>");
  // Ties the constants to the writer. If its layout moved, the cases would damage other bytes than
  // they mean to.
  ASSERT_EQ(le(f, 40, 8), kList);
  GetParam().spoil(&f);
  PresetContents c;
  // A marker that a reader filling in fields before it has finished checking would overwrite.
  c.classId = "untouched";
  const std::string error = read(f, &c);
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
  EXPECT_EQ(c.classId, "untouched") << "a refused file fills in nothing";
}

const auto truncateTo = [](size_t n) { return [n](std::vector<unsigned char>* f) { f->resize(n); }; };
// Captures by value, since the returned function runs long after this call's arguments are gone.
const auto put = [](size_t at, uint64_t v, int bytes) {
  return [=](std::vector<unsigned char>* f) { putLe(f, at, v, bytes); };
};

// Several cases sit right at a limit. ListCut leaves 130 bytes, so the second entry has 19 of its
// 20; ListHeadCut leaves 90, one short of the list's 8-byte head. InfoOutside ends at 72 + 60 =
// 132, one byte past the file. In CompEndWraps, 48 plus the unsigned form of -40 wraps round to 8,
// which a plain check of the end against the file size would let through.
INSTANTIATE_TEST_SUITE_P(
    Cases, VstPresetRefuses,
    testing::Values(
        BadFile{"Empty", truncateTo(0), "does not start with \"VST3\""},
        BadFile{"OtherMagic", [](auto* f) { (*f)[3] = '2'; }, "does not start with \"VST3\""},
        BadFile{"HeaderCut", truncateTo(47), "truncated: the preset header is 48 bytes, the file has 47"},
        BadFile{"OtherPlugin", [](auto* f) { (*f)[8] = '2'; },
                "for another plug-in (class ID 278C272195E6EEA8716FBEB299CBB687, this plug-in's is 178C"},
        BadFile{"ClassIdNotHex", [](auto* f) { (*f)[39] = 'G'; }, "not 32 hexadecimal digits"},
        BadFile{"ListCut", truncateTo(kList + 8 + 20 + 19), "claims 2 entries, the file has room for 1"},
        BadFile{"ListHeadCut", truncateTo(kList + 7), "chunk list offset 83 lies outside the file (90 bytes)"},
        BadFile{"ListBeyondFile", put(40, 1000, 8), "chunk list offset 1000 lies outside"},
        BadFile{"ListInsideHeader", put(40, 40, 8), "chunk list offset 40 lies outside"},
        BadFile{"ListOffsetNegative", put(40, uint64_t(-8), 8), "chunk list offset -8 lies outside"},
        BadFile{"NoListThere", put(40, 48, 8), "no chunk list at offset 48"},
        BadFile{"CountBeyondFile", put(kList + 4, 3, 4), "claims 3 entries, the file has room for 2"},
        BadFile{"CountHuge", put(kList + 4, 0x7FFFFFFF, 4), "claims 2147483647 entries"},
        BadFile{"CountNegative", put(kList + 4, uint64_t(-1), 4), "claims -1 entries"},
        BadFile{"CompOffsetBeyond", put(kFirstEntry + 4, 200, 8), "'Comp' chunk (offset 200, size 24) lies outside"},
        BadFile{"CompSizeBeyond", put(kFirstEntry + 12, 500, 8), "'Comp' chunk (offset 48, size 500) lies outside"},
        BadFile{"CompEndWraps", put(kFirstEntry + 12, uint64_t(-40), 8), "'Comp' chunk (offset 48, size -40)"},
        BadFile{"CompSizeHuge", put(kFirstEntry + 12, uint64_t(1) << 62, 8), "size 4611686018427387904) lies outside"},
        BadFile{"InfoOutside", put(kFirstEntry + 20 + 12, 60, 8), "'Info' chunk (offset 72, size 60) lies outside"},
        BadFile{"NoComp", [](auto* f) { std::memcpy(&(*f)[kFirstEntry], "Prog", 4); }, "has no Comp chunk"},
        BadFile{"NoEntries", put(kList + 4, 0, 4), "has no Comp chunk"},
        BadFile{"UnprintableId", [](auto* f) { std::memset(&(*f)[kFirstEntry + 20], 0x01, 4); (*f)[kFirstEntry + 20 + 12] = 99; },
                "the 0x01010101 chunk"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VstPresetRead, FirstCompChunkCounts) {
  std::vector<unsigned char> f = presetWrite(ourId, state, "<MetaInfo/>");
  // Both entries now carry the same ID. The second covers the 11 XML bytes at 72, so taking the
  // last one instead of the first would give a component of the wrong size.
  std::memcpy(&f[kFirstEntry + 20], "Comp", 4);  // the Info chunk now a second Comp
  PresetContents c;
  EXPECT_EQ(read(f, &c), "");
  EXPECT_EQ(c.component, state);
}

TEST(VstPresetMetaInfo, SteinbergsAttributeForm) {
  // The four strings come out as Name, PlugInName, PlugInCategory and PlugInVendor, though the XML
  // lists them in another order. Between them they hold the characters that need escaping here:
  // ampersand, angle brackets and double quote. The bar in the category passes through unchanged.
  const std::string xml = presetMetaInfo({"A & B <1>", "Plug \"In\"", "Fx|Filter", "Quenmark"});
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<MetaInfo>\n"
            "\t<Attr id=\"MediaType\" value=\"VstPreset\" type=\"string\" flags=\"writeProtected\"/>\n"
            "\t<Attr id=\"PlugInCategory\" value=\"Fx|Filter\" type=\"string\" flags=\"writeProtected\"/>\n"
            "\t<Attr id=\"PlugInName\" value=\"Plug &quot;In&quot;\" type=\"string\" flags=\"writeProtected\"/>\n"
            "\t<Attr id=\"PlugInVendor\" value=\"Quenmark\" type=\"string\" flags=\"writeProtected\"/>\n"
            "\t<Attr id=\"Name\" value=\"A &amp; B &lt;1&gt;\" type=\"string\" flags=\"writeProtected\"/>\n"
            "</MetaInfo>\n");
}

TEST(VstPresetSafeName, ReplacesTheCharactersHostsCannotUse) {
  // Each of the eight characters becomes one underscore, so the name keeps its length.
  EXPECT_EQ(presetSafeName("a\\b*c?d/e:f<g>h|i"), "a_b_c_d_e_f_g_h_i");
  // Spaces, digits and hyphens have to survive as they are.
  EXPECT_EQ(presetSafeName("Fernstride 2nd-order IIR filter example"), "Fernstride 2nd-order IIR filter example");
}

}  // namespace
