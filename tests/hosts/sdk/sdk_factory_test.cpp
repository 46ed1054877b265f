// The module and its factory seen through the VST 3 SDK's own interface
// headers: loading as the SDK's Linux host does, the factory's and classes'
// descriptions, and creation with the faces it hands out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "sdk_checks.h"

using namespace sdktest;

namespace {

TEST(SdkModule, LoadsLikeTheSdkLinuxHost) {
  REQUIRE_MODULE();
  EXPECT_NE(module.modulePath.find("/Contents/x86_64-linux/quillfilter.so"), std::string::npos) << module.modulePath;
  EXPECT_TRUE(module.entered);
  // Each call hands out the same static factory.
  EXPECT_EQ(module.getPluginFactory(), module.factory);
  // A second entry and exit pair nests inside the first.
  EXPECT_TRUE(module.moduleEntry(module.handle));
  EXPECT_TRUE(module.moduleExit());
}

struct ClassExpect {
  const char* cid;
  const char* category;
  const char* name;
  uint32 classFlags;
  const char* subCategories;
};

// What the forms of class information hold alike: all three the class ID,
// cardinality and category; the second and the Unicode form also the flags
// and subcategories.
template <typename Info>
void expectClassHead(const char* form, const Info& info, const ClassExpect& e) {
  SCOPED_TRACE(form);
  EXPECT_EQ(cidText(info.cid), e.cid);
  EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
  expectText(info.category, sizeof info.category, e.category);
  if constexpr (requires { info.classFlags; }) {
    EXPECT_EQ(info.classFlags, e.classFlags);
    expectText(info.subCategories, sizeof info.subCategories, e.subCategories);
  }
}

TEST(SdkFactory, DescribesVendorAndClassesThroughAllThreeInterfaces) {
  REQUIRE_MODULE();
  IPluginFactory* f = module.factory;
  PFactoryInfo info;
  fillFF(&info);
  ASSERT_EQ(f->getFactoryInfo(&info), kResultOk);
  expectText(info.vendor, sizeof info.vendor, "Quenmark");
  EXPECT_GT(std::strlen(info.url), 0u);
  expectText(info.url, sizeof info.url, info.url);
  EXPECT_GT(std::strlen(info.email), 0u);
  expectText(info.email, sizeof info.email, info.email);
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
  ASSERT_EQ(f->countClasses(), 2);

  const ClassExpect classes[2] = {
      {componentCidText, kVstAudioEffectClass, "Fernstride 2nd-order IIR filter example", 1, "Fx|Filter"},
      {controllerCidText, kVstComponentControllerClass, "Fernstride 2nd-order IIR filter example Controller", 0, ""},
  };

  void* obj = nullptr;
  ASSERT_EQ(f->queryInterface(IPluginFactory2::iid, &obj), kResultOk);
  auto* f2 = static_cast<IPluginFactory2*>(obj);
  ASSERT_EQ(f->queryInterface(IPluginFactory3::iid, &obj), kResultOk);
  auto* f3 = static_cast<IPluginFactory3*>(obj);
  ASSERT_EQ(f->queryInterface(FUnknown::iid, &obj), kResultOk);
  EXPECT_EQ(obj, static_cast<void*>(f));
  EXPECT_EQ(f->queryInterface(IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);

  for (int32 i = 0; i < 2; ++i) {
    const ClassExpect& e = classes[i];
    SCOPED_TRACE(e.name);
    PClassInfo c1;
    fillFF(&c1);
    ASSERT_EQ(f->getClassInfo(i, &c1), kResultOk);
    expectClassHead("PClassInfo", c1, e);
    expectText(c1.name, sizeof c1.name, e.name);

    PClassInfo2 c2;
    fillFF(&c2);
    ASSERT_EQ(f2->getClassInfo2(i, &c2), kResultOk);
    expectClassHead("PClassInfo2", c2, e);
    expectText(c2.name, sizeof c2.name, e.name);
    expectText(c2.vendor, sizeof c2.vendor, "");
    expectText(c2.version, sizeof c2.version, "1.3.0.1");
    expectText(c2.sdkVersion, sizeof c2.sdkVersion, "VST VST 3.7.12 | Glint");

    PClassInfoW cw;
    fillFF(&cw);
    ASSERT_EQ(f3->getClassInfoUnicode(i, &cw), kResultOk);
    expectClassHead("PClassInfoW", cw, e);
    const std::string n = e.name;
    expectWide(cw.name, 64, std::u16string(n.begin(), n.end()), true);
    expectWide(cw.vendor, 64, u"", false);
    expectWide(cw.version, 64, u"1.3.0.1", true);
    expectWide(cw.sdkVersion, 64, u"VST 3.7.12", true);
  }

  // Indexes outside the two classes leave the host's structure alone.
  for (int32 bad : {2, -1}) {
    PClassInfo c1;
    fillFF(&c1);
    EXPECT_EQ(f->getClassInfo(bad, &c1), kInvalidArgument);
    EXPECT_EQ(static_cast<unsigned char>(c1.name[0]), 0xFF);
  }
  EXPECT_EQ(f3->setHostContext(nullptr), kNotImplemented);
  // The static factory counts nothing.
  EXPECT_EQ(f->addRef(), 1u);
  EXPECT_EQ(f->release(), 1u);
  f3->release();
  f2->release();
}

TEST(SdkFactory, CreatesBothClassesAndAnswersAcrossFaces) {
  REQUIRE_MODULE();
  Pair p = create(module.factory);
  ASSERT_NE(p.component, nullptr);
  ASSERT_NE(p.processor, nullptr);
  ASSERT_NE(p.controller, nullptr);

  // Every face leads back to the one component; the count is shared.
  void* obj = nullptr;
  ASSERT_EQ(p.processor->queryInterface(FUnknown::iid, &obj), kResultOk);
  EXPECT_EQ(obj, static_cast<void*>(p.component));
  ASSERT_EQ(p.processor->queryInterface(IComponent::iid, &obj), kResultOk);
  EXPECT_EQ(obj, static_cast<void*>(p.component));
  ASSERT_EQ(p.component->queryInterface(IPluginBase::iid, &obj), kResultOk);
  EXPECT_EQ(obj, static_cast<void*>(p.component));
  ASSERT_EQ(p.component->queryInterface(IProcessContextRequirements::iid, &obj), kResultOk);
  auto* pcr = static_cast<IProcessContextRequirements*>(obj);
  EXPECT_EQ(pcr->getProcessContextRequirements(), 0u);
  ASSERT_EQ(pcr->queryInterface(IAudioProcessor::iid, &obj), kResultOk);
  EXPECT_EQ(obj, static_cast<void*>(p.processor));
  EXPECT_EQ(p.component->addRef(), 8u);  // created, processor, the five answers above, this one
  EXPECT_EQ(pcr->release(), 7u);
  for (int i = 0; i < 5; ++i) p.component->release();
  obj = &obj;
  EXPECT_EQ(p.component->queryInterface(IEditController::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);

  ASSERT_EQ(p.controller->queryInterface(IMidiMapping::iid, &obj), kResultOk);
  auto* midi = static_cast<IMidiMapping*>(obj);
  ASSERT_EQ(midi->queryInterface(IEditController::iid, &obj), kResultOk);
  EXPECT_EQ(obj, static_cast<void*>(p.controller));
  ParamID mapped = 0xDEADBEEF;
  EXPECT_EQ(midi->getMidiControllerAssignment(0, 0, kCtrlModWheel, mapped), kInvalidArgument);
  EXPECT_EQ(mapped, 0xDEADBEEFu);
  EXPECT_EQ(midi->release(), 2u);
  EXPECT_EQ(p.controller->release(), 1u);
  obj = &obj;
  EXPECT_EQ(p.controller->queryInterface(IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);

  // An unknown class ID is refused with a null answer.
  TUID unknown = {};
  obj = &obj;
  EXPECT_EQ(module.factory->createInstance(unknown, IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);

  Steinberg::Vst::HostApplication host;
  EXPECT_EQ(p.component->initialize(&host), kResultOk);
  EXPECT_EQ(p.controller->initialize(&host), kResultOk);
  destroy(&p);
}

}  // namespace
