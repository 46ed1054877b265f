/*
 * Asks the module's factory for its own data and its two classes through the function table, as a
 * host would, and compares the answers with the product sheet. Structs are filled with 0xFF or
 * 0xAB before a call, so the checks can tell bytes the factory wrote from bytes it left alone. The
 * text helpers depend on that fill: narrow fields must keep it after their terminator, while the
 * wide name and version fields must be zero to their end. The last test repeats some checks with
 * literal codes and bytes, so that an error shared by the factory and the interface header cannot
 * hide.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/module/module_fixture.h"
#include "tools/sheet/product_sheet.h"

using namespace vst3;

namespace {

// A text field holds its text, one terminator, and the host's 0xFF bytes after it.
void expectText(const char* field, size_t size, const char* text) {
  // The text must be shorter than the field, since the terminator is looked for right after it.
  const size_t n = std::strlen(text);
  EXPECT_EQ(std::string(field, n), text);
  EXPECT_EQ(field[n], '\0') << text;
  // This fails if the factory clears or pads the whole field, and also if the caller forgot to
  // fill the struct with 0xFF.
  for (size_t i = n + 1; i < size; ++i) ASSERT_EQ(static_cast<unsigned char>(field[i]), 0xFF) << text << " @" << i;
}

// A UTF-16 field holding a whole 64-unit array: text, then zeros.
void expectWide(const char16* field, const std::u16string& t) {
  EXPECT_EQ(std::u16string(field, t.size()), t);
  // The whole array is expected to be copied here, so what follows the text is zero and not the
  // caller's fill.
  for (size_t i = t.size(); i < 64; ++i) ASSERT_EQ(field[i], 0) << i;
}

// An ASCII text as UTF-16.
std::u16string wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// The position is the class index the factory uses: 0 is the component and 1 the controller.
const sheet::ClassFacts* const classes[2] = {&sheet::componentClass, &sheet::controllerClass};

// What all three forms of class information hold alike.
template <class Info>
void expectClassHead(const Info& info, const sheet::ClassFacts& c) {
  // The identifier is 16 raw bytes that may contain zeros, so it is compared as memory and not as
  // text.
  EXPECT_EQ(0, std::memcmp(info.cid, c.cid.bytes, 16));
  EXPECT_EQ(info.cardinality, kManyInstances);
  expectText(info.category, sizeof info.category, c.category);
}

TEST(Factory, FactoryInfo) {
  IPluginFactory* f = testFactory();
  ASSERT_NE(f, nullptr);
  PFactoryInfo info;
  std::memset(&info, 0xFF, sizeof info);
  ASSERT_EQ(f->vtbl->getFactoryInfo(f, &info), kResultOk);
  expectText(info.vendor, sizeof info.vendor, sheet::vendor);
  expectText(info.url, sizeof info.url, sheet::vendorUrl);
  expectText(info.email, sizeof info.email, sheet::vendorEmail);
  EXPECT_EQ(info.flags, kUnicode);
  EXPECT_EQ(f->vtbl->countClasses(f), 2);
  // Both calls answer 1: the count does not move, so the factory's life does not depend on
  // references and these tests need not release it.
  EXPECT_EQ(f->vtbl->unknown.addRef(f), 1u);
  EXPECT_EQ(f->vtbl->unknown.release(f), 1u);
}

TEST(Factory, ClassInfoInAllThreeForms) {
  IPluginFactory* f = testFactory();
  ASSERT_NE(f, nullptr);
  for (int32 index = 0; index < 2; ++index) {
    SCOPED_TRACE(index);
    const sheet::ClassFacts& c = *classes[index];

    PClassInfo info;
    // Each of the three structs gets its own fill, because expectText looks for the 0xFF bytes
    // behind every narrow text.
    std::memset(&info, 0xFF, sizeof info);
    ASSERT_EQ(f->vtbl->getClassInfo(f, index, &info), kResultOk);
    expectClassHead(info, c);
    expectText(info.name, sizeof info.name, c.name);

    PClassInfo2 info2;
    std::memset(&info2, 0xFF, sizeof info2);
    ASSERT_EQ(f->vtbl->getClassInfo2(f, index, &info2), kResultOk);
    expectClassHead(info2, c);
    expectText(info2.name, sizeof info2.name, c.name);
    EXPECT_EQ(info2.classFlags, c.classFlags);
    expectText(info2.subCategories, sizeof info2.subCategories, c.subCategories);
    // The class leaves its vendor empty. With an empty text the helper wants a terminator at
    // position 0 and the fill in all the rest.
    expectText(info2.vendor, sizeof info2.vendor, "");
    expectText(info2.version, sizeof info2.version, sheet::version);
    expectText(info2.sdkVersion, sizeof info2.sdkVersion, sheet::sdkVersion);

    PClassInfoW infoW;
    std::memset(&infoW, 0xFF, sizeof infoW);
    ASSERT_EQ(f->vtbl->getClassInfoUnicode(f, index, &infoW), kResultOk);
    expectClassHead(infoW, c);
    expectWide(infoW.name, wide(c.name));
    EXPECT_EQ(infoW.classFlags, c.classFlags);
    expectText(infoW.subCategories, sizeof infoW.subCategories, c.subCategories);
    // The wide vendor is empty in the same way: one zero unit, then untouched fill. expectWide
    // would fail here because it wants zeros to the end.
    EXPECT_EQ(infoW.vendor[0], 0);
    for (size_t i = 1; i < 64; ++i) ASSERT_EQ(infoW.vendor[i], 0xFFFF);
    expectWide(infoW.version, sheet::versionW);
    expectWide(infoW.sdkVersion, sheet::sdkVersionW);
  }
}

TEST(Factory, OtherIndexesWriteNothing) {
  IPluginFactory* f = testFactory();
  ASSERT_NE(f, nullptr);
  // Two is the first index past the classes. The negative values catch a check that tests only the
  // upper bound, down to the smallest int32.
  for (int32 index : {-1, 2, 1000, -2147483647 - 1}) {
    SCOPED_TRACE(index);
    PClassInfo info;
    PClassInfo2 info2;
    PClassInfoW infoW;
    std::memset(&info, 0xAB, sizeof info);
    std::memset(&info2, 0xAB, sizeof info2);
    std::memset(&infoW, 0xAB, sizeof infoW);
    EXPECT_EQ(f->vtbl->getClassInfo(f, index, &info), kInvalidArgument);
    EXPECT_EQ(f->vtbl->getClassInfo2(f, index, &info2), kInvalidArgument);
    EXPECT_EQ(f->vtbl->getClassInfoUnicode(f, index, &infoW), kInvalidArgument);
    // Every byte is checked, so a call that clears the struct before it looks at the index fails
    // as well.
    for (size_t i = 0; i < sizeof info; ++i) ASSERT_EQ(reinterpret_cast<unsigned char*>(&info)[i], 0xAB);
    for (size_t i = 0; i < sizeof info2; ++i) ASSERT_EQ(reinterpret_cast<unsigned char*>(&info2)[i], 0xAB);
    for (size_t i = 0; i < sizeof infoW; ++i) ASSERT_EQ(reinterpret_cast<unsigned char*>(&infoW)[i], 0xAB);
  }
}

TEST(Factory, QueryInterface) {
  IPluginFactory* f = testFactory();
  ASSERT_NE(f, nullptr);
  // All four interfaces must be answered with the very same pointer, so a host may use the factory
  // through any of them.
  for (const Uid* iid : {&iidFUnknown, &iidIPluginFactory, &iidIPluginFactory2, &iidIPluginFactory3}) {
    void* obj = nullptr;
    EXPECT_EQ(f->vtbl->unknown.queryInterface(f, reinterpret_cast<const char*>(iid->bytes), &obj), kResultOk);
    EXPECT_EQ(obj, f);
  }
  for (const Uid* iid : {&iidIComponent, &iidIEditController, &iidIPluginBase, &iidIBStream}) {
    // Starting from a pointer that is not null shows that the refusal itself writes the null.
    void* obj = f;
    EXPECT_EQ(f->vtbl->unknown.queryInterface(f, reinterpret_cast<const char*>(iid->bytes), &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
  }
  // The other platform's bytes for the same interface are another interface.
  const Uid foreign =
      uidFromWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F, kComCompatible ? UidOrder::plain : UidOrder::com);
  // The identifier was built in the byte order this platform does not use, so accepting it would
  // mean the factory ignores the order. The pointer again starts non-null to show that it is
  // cleared.
  void* obj = f;
  EXPECT_EQ(f->vtbl->unknown.queryInterface(f, reinterpret_cast<const char*>(foreign.bytes), &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

TEST(Factory, HostContextIsNotNeeded) {
  IPluginFactory* f = testFactory();
  ASSERT_NE(f, nullptr);
  // The call is declined openly with kNotImplemented, even for a null context, and not quietly
  // accepted.
  EXPECT_EQ(f->vtbl->setHostContext(f, nullptr), kNotImplemented);
}

TEST(Factory, UnknownClassSetsObjToNull) {
  IPluginFactory* f = testFactory();
  ASSERT_NE(f, nullptr);
  const Uid unknown = uidFromWords(1, 2, 3, 4);
  // A host may look only at the pointer after a failed creation, so it must not keep what it held
  // before the call.
  void* obj = f;
  EXPECT_EQ(f->vtbl->createInstance(f, reinterpret_cast<const char*>(unknown.bytes),
                                    reinterpret_cast<const char*>(iidFUnknown.bytes), &obj),
            kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

// What a host of this platform sees, written out instead of taken from the
// interface layer: the result codes and the identifier bytes differ between
// Windows and the others.
TEST(Factory, PlatformResultCodesAndIdentifierBytes) {
#if defined(_WIN32)
  // These are the standard COM codes E_NOINTERFACE, E_INVALIDARG and E_NOTIMPL.
  const uint32_t noInterface = 0x80004002u, invalidArgument = 0x80070057u, notImplemented = 0x80004001u;
  // COM keeps the first eight bytes as one 32-bit and two 16-bit little-endian numbers. So 45 55
  // A2 AB in the other branch becomes AB A2 55 45 here, and C1 23 becomes 23 C1; the last eight
  // bytes are the same in both.
  const unsigned char factory3[16] = {0xAB, 0xA2, 0x55, 0x45, 0x23, 0xC1, 0x57, 0x4E,
                                      0x9B, 0x12, 0x29, 0x10, 0x36, 0x87, 0x89, 0x31};
  const unsigned char component[16] = {0x21, 0x27, 0x8C, 0x17, 0xE6, 0x95, 0xA8, 0xEE,
                                       0x71, 0x6F, 0xBE, 0xB2, 0x99, 0xCB, 0xB6, 0x87};
#else
  // Outside Windows the codes are small numbers, apart from the missing interface, which is -1 and
  // so has all 32 bits set.
  const uint32_t noInterface = 0xFFFFFFFFu, invalidArgument = 2, notImplemented = 3;
  const unsigned char factory3[16] = {0x45, 0x55, 0xA2, 0xAB, 0xC1, 0x23, 0x4E, 0x57,
                                      0x9B, 0x12, 0x29, 0x10, 0x36, 0x87, 0x89, 0x31};
  const unsigned char component[16] = {0x17, 0x8C, 0x27, 0x21, 0x95, 0xE6, 0xEE, 0xA8,
                                       0x71, 0x6F, 0xBE, 0xB2, 0x99, 0xCB, 0xB6, 0x87};
#endif
  IPluginFactory* f = testFactory();
  ASSERT_NE(f, nullptr);
  void* obj = nullptr;
  EXPECT_EQ(f->vtbl->unknown.queryInterface(f, reinterpret_cast<const char*>(factory3), &obj), kResultOk);
  EXPECT_EQ(obj, f);
  // The cast to unsigned lets codes with the top bit set be compared with the literals above.
  EXPECT_EQ(static_cast<uint32_t>(
                f->vtbl->unknown.queryInterface(f, reinterpret_cast<const char*>(iidIComponent.bytes), &obj)),
            noInterface);
  PClassInfo info;
  // Two is one past the last class, which makes it the simplest way to get the invalid argument
  // code.
  EXPECT_EQ(static_cast<uint32_t>(f->vtbl->getClassInfo(f, 2, &info)), invalidArgument);
  EXPECT_EQ(static_cast<uint32_t>(f->vtbl->setHostContext(f, nullptr)), notImplemented);
  // Success is 0 on every platform and is written as a literal too. The assertion guards the next
  // line, which would otherwise read an identifier that was never filled in.
  ASSERT_EQ(f->vtbl->getClassInfo(f, 0, &info), 0);
  EXPECT_EQ(0, std::memcmp(info.cid, component, 16));
}

}  // namespace
