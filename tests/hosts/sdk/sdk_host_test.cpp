// The plug-in seen through the VST 3 SDK's own interface headers: the same
// identifiers, tables and structures a real host is compiled against.
#include "sdk_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter_reference.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The product's class IDs as the SDK writes them (FUID::toString).
constexpr const char* componentCidText = "178C272195E6EEA8716FBEB299CBB687";
constexpr const char* controllerCidText = "37749A4D4AA4157417EA4DAF6C935C59";

// Filled once before the first test and shared by all of them, so a test must leave the module
// entered and the factory usable.
sdkhost::Module module;

// One load per test program, exit after the last test.
class ModuleEnvironment : public ::testing::Environment {
 public:
  // Empty after a successful load. SetUp stores the message instead of failing, and each test then
  // reports it through REQUIRE_MODULE.
  std::string loadError;
  void SetUp() override { loadError = sdkhost::load(sdkhost::bundleUnderTest(), &module); }
  // The SDK host ignores what the last exit returns; so does this one.
  void TearDown() override { sdkhost::unload(&module); }
};
// Registered during static initialization, so it is in place before the tests run. GoogleTest
// takes ownership of the object, so nothing here deletes it.
ModuleEnvironment* environment =
    static_cast<ModuleEnvironment*>(::testing::AddGlobalTestEnvironment(new ModuleEnvironment));

// This is a macro because a failed ASSERT_EQ returns from the function it stands in: expanded in
// the test body it ends the test, while inside a helper it would end only the helper.
#define REQUIRE_MODULE() ASSERT_EQ(environment->loadError, "") << "bundle " << module.bundle

std::string cidText(const TUID cid) {
  // A class ID prints as 32 hex digits, and the 33rd character is the terminator.
  char8 text[33] = {};
  FUID::fromTUID(cid).toString(text);
  return text;
}

// An 8-bit field: its text, one terminator, then the host's 0xFF bytes.
void expectText(const char8* field, size_t size, const std::string& text) {
  // A text as long as the field would leave no room for a terminator, and the check of
  // field[text.size()] would read past the end.
  ASSERT_LT(text.size(), size);
  EXPECT_EQ(std::string(field, text.size()), text);
  EXPECT_EQ(field[text.size()], 0) << text;
  // Relies on the caller having run fillFF over the structure first: bytes still at 0xFF show that
  // the plug-in wrote nothing after the terminator.
  for (size_t i = text.size() + 1; i < size; ++i)
    ASSERT_EQ(static_cast<unsigned char>(field[i]), 0xFF) << text << " byte " << i;
}

// A UTF-16 field: its text, then zeros to the end (whole) or 0xFFFF units.
void expectWide(const char16* field, size_t units, const std::u16string& text, bool zeroToEnd) {
  ASSERT_LT(text.size(), units);
  EXPECT_EQ(std::u16string(field, text.size()), text);
  EXPECT_EQ(field[text.size()], 0);
  for (size_t i = text.size() + 1; i < units; ++i) ASSERT_EQ(field[i], zeroToEnd ? 0 : 0xFFFF) << "unit " << i;
}

// Reads up to the first zero unit, so the field must be terminated.
std::u16string wide(const char16* s) { return std::u16string(s); }

template <typename T>
void fillFF(T* s) {
  // The pattern lets later checks tell what the plug-in wrote from what it left alone. The cast to
  // void* marks the raw write over a type that may have a constructor as intended.
  std::memset(static_cast<void*>(s), 0xFF, sizeof *s);
}

// A created component with its other faces, and its controller.
struct Pair {
  // Holds the reference that createInstance handed out.
  IComponent* component = nullptr;
  // A second reference on the same object as component, gained by queryInterface and so released
  // separately.
  IAudioProcessor* processor = nullptr;
  // A separate object with its own count, created from its own class ID.
  IEditController* controller = nullptr;
};

// Failures are only noted with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The Pair can therefore come back with null members, and a test has to check the pointers
// it needs.
Pair create(IPluginFactory* f) {
  Pair p;
  TUID cid;
  FUID c;
  EXPECT_TRUE(c.fromString(componentCidText));
  c.toTUID(cid);
  void* obj = nullptr;
  EXPECT_EQ(f->createInstance(cid, IComponent::iid, &obj), kResultOk);
  p.component = static_cast<IComponent*>(obj);
  if (p.component) {
    EXPECT_EQ(p.component->queryInterface(IAudioProcessor::iid, &obj), kResultOk);
    p.processor = static_cast<IAudioProcessor*>(obj);
  }
  FUID k;
  k.fromString(controllerCidText);
  k.toTUID(cid);
  // obj still holds the processor face here. Without the reset, a failed creation that left it
  // alone would pass for a controller.
  obj = nullptr;
  EXPECT_EQ(f->createInstance(cid, IEditController::iid, &obj), kResultOk);
  p.controller = static_cast<IEditController*>(obj);
  return p;
}

// The SDK host's order: controller first, then the component; each object
// released to zero.
void destroy(Pair* p) {
  if (p->controller) {
    // Passing null makes the controller give up the handler it was set, which the automation test
    // confirms by finding its handler's count at 0 afterwards.
    EXPECT_EQ(p->controller->setComponentHandler(nullptr), kResultOk);
    EXPECT_EQ(p->controller->terminate(), kResultOk);
  }
  if (p->component) {
    EXPECT_EQ(p->component->terminate(), kResultOk);
  }
  if (p->controller) {
    EXPECT_EQ(p->controller->release(), 0u);
  }
  if (p->processor) {
    // The processor face shares the component's count of 2, so this release leaves 1 and the
    // component's own release below reaches 0. A leaked reference anywhere in a test shows up in
    // these numbers.
    EXPECT_EQ(p->processor->release(), 1u);
  }
  if (p->component) {
    EXPECT_EQ(p->component->release(), 0u);
  }
  *p = Pair{};
}

TEST(SdkModule, LoadsLikeTheSdkLinuxHost) {
  REQUIRE_MODULE();
  // Checks the path that load put together from the machine name and the bundle's folder name, so
  // the test expects an x86_64 machine and a bundle called quillfilter.
  EXPECT_NE(module.modulePath.find("/Contents/x86_64-linux/quillfilter.so"), std::string::npos) << module.modulePath;
  EXPECT_TRUE(module.entered);
  // Each call hands out the same static factory.
  EXPECT_EQ(module.getPluginFactory(), module.factory);
  // A second entry and exit pair nests inside the first.
  EXPECT_TRUE(module.moduleEntry(module.handle));
  // Only the inner pair ends here. Later tests and the final unload still depend on the first
  // entry.
  EXPECT_TRUE(module.moduleExit());
}

// Each class is read in the plain, the second and the Unicode form, each time into a structure
// filled with 0xFF, so the checks cover the values and also how far the plug-in writes into each
// field.
TEST(SdkFactory, DescribesVendorAndClassesThroughAllThreeInterfaces) {
  REQUIRE_MODULE();
  IPluginFactory* f = module.factory;
  PFactoryInfo info;
  fillFF(&info);
  ASSERT_EQ(f->getFactoryInfo(&info), kResultOk);
  expectText(info.vendor, sizeof info.vendor, "Quenmark");
  EXPECT_GT(std::strlen(info.url), 0u);
  // The address itself is not pinned. Giving the field as its own expected text leaves the
  // terminator and the untouched 0xFF bytes as what is really checked.
  expectText(info.url, sizeof info.url, info.url);
  EXPECT_GT(std::strlen(info.email), 0u);
  expectText(info.email, sizeof info.email, info.email);
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
  ASSERT_EQ(f->countClasses(), 2);

  struct Expect {
    const char* cid;
    const char* category;
    const char* name;
    uint32 classFlags;
    const char* subCategories;
  };
  const Expect classes[2] = {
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
  // obj held the factory pointer from the query before, so a null here shows that the refusal
  // cleared it.
  EXPECT_EQ(obj, nullptr);

  for (int32 i = 0; i < 2; ++i) {
    const Expect& e = classes[i];
    SCOPED_TRACE(e.name);
    PClassInfo c1;
    fillFF(&c1);
    ASSERT_EQ(f->getClassInfo(i, &c1), kResultOk);
    EXPECT_EQ(cidText(c1.cid), e.cid);
    EXPECT_EQ(c1.cardinality, PClassInfo::kManyInstances);
    expectText(c1.category, sizeof c1.category, e.category);
    expectText(c1.name, sizeof c1.name, e.name);

    PClassInfo2 c2;
    fillFF(&c2);
    ASSERT_EQ(f2->getClassInfo2(i, &c2), kResultOk);
    EXPECT_EQ(cidText(c2.cid), e.cid);
    EXPECT_EQ(c2.cardinality, PClassInfo::kManyInstances);
    expectText(c2.category, sizeof c2.category, e.category);
    expectText(c2.name, sizeof c2.name, e.name);
    EXPECT_EQ(c2.classFlags, e.classFlags);
    expectText(c2.subCategories, sizeof c2.subCategories, e.subCategories);
    // The vendor is empty at class level; the name stands only in the factory information checked
    // above.
    expectText(c2.vendor, sizeof c2.vendor, "");
    expectText(c2.version, sizeof c2.version, "1.3.0.1");
    // The 8-bit text differs from the Unicode form's "VST 3.7.12" below, and the test pins both as
    // they are.
    expectText(c2.sdkVersion, sizeof c2.sdkVersion, "VST VST 3.7.12 | Glint");

    PClassInfoW cw;
    fillFF(&cw);
    ASSERT_EQ(f3->getClassInfoUnicode(i, &cw), kResultOk);
    EXPECT_EQ(cidText(cw.cid), e.cid);
    EXPECT_EQ(cw.cardinality, PClassInfo::kManyInstances);
    expectText(cw.category, sizeof cw.category, e.category);
    const std::string n = e.name;
    // The names are ASCII, so widening each char to one UTF-16 unit gives the expected text.
    expectWide(cw.name, 64, std::u16string(n.begin(), n.end()), true);
    EXPECT_EQ(cw.classFlags, e.classFlags);
    expectText(cw.subCategories, sizeof cw.subCategories, e.subCategories);
    // For the empty vendor only the terminator is written: units 1 to 63 keep 0xFFFF, unlike the
    // other wide fields, which are zeroed to their end.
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
  // pcr is the component seen through another face, so its release lowers the shared count from 8
  // to 7. The five releases below bring it to 2, the references held by p.component and
  // p.processor that destroy expects.
  EXPECT_EQ(pcr->release(), 7u);
  for (int i = 0; i < 5; ++i) p.component->release();
  // Starts non-null, so the null checked below has to come from the refused query.
  obj = &obj;
  EXPECT_EQ(p.component->queryInterface(IEditController::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);

  // This query and the next raise the controller's count from 1 to 3, which is why the releases
  // below report 2 and then 1.
  ASSERT_EQ(p.controller->queryInterface(IMidiMapping::iid, &obj), kResultOk);
  auto* midi = static_cast<IMidiMapping*>(obj);
  ASSERT_EQ(midi->queryInterface(IEditController::iid, &obj), kResultOk);
  EXPECT_EQ(obj, static_cast<void*>(p.controller));
  // A marker value, which shows that a refused mapping leaves the output alone.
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

  // Both objects are initialized before destroy, so that its terminate calls have an initialize to
  // match.
  Steinberg::Vst::HostApplication host;
  EXPECT_EQ(p.component->initialize(&host), kResultOk);
  EXPECT_EQ(p.controller->initialize(&host), kResultOk);
  destroy(&p);
}

// Checks the controller alone: the parameter table, the texts in both directions, and the mapping
// between normalized and plain values. Nothing is activated or processed.
TEST(SdkController, DescribesParametersAndTheirTexts) {
  REQUIRE_MODULE();
  Pair p = create(module.factory);
  ASSERT_NE(p.controller, nullptr);
  Steinberg::Vst::HostApplication host;
  ASSERT_EQ(p.component->initialize(&host), kResultOk);
  ASSERT_EQ(p.controller->initialize(&host), kResultOk);

  // Both arrays follow the order of ref::paramIds, which is also the controller's index order.
  const char16_t* shortTitles[6] = {u"Cutoff", u"Q", u"In coeff", u"LP coeff", u"BP coeff", u"HP coeff"};
  const double defaults[6] = {ref::cutoffDefaultNormalized, 0.0, 1.0, 0.5, 0.5, 0.5};
  ASSERT_EQ(p.controller->getParameterCount(), 6);
  for (int32 i = 0; i < 6; ++i) {
    ParameterInfo info;
    fillFF(&info);
    ASSERT_EQ(p.controller->getParameterInfo(i, info), kResultOk);
    SCOPED_TRACE(ref::paramTitles[i]);
    EXPECT_EQ(info.id, ref::paramIds[i]);
    const std::string t = ref::paramTitles[i];
    expectWide(info.title, 128, std::u16string(t.begin(), t.end()), true);
    expectWide(info.shortTitle, 128, shortTitles[i], true);
    expectWide(info.units, 128, i == 0 ? u"Hz" : u"", true);
    EXPECT_EQ(info.stepCount, 0);
    // Comparing bit patterns is stricter than comparing doubles: it also tells -0.0 from 0.0.
    EXPECT_EQ(std::bit_cast<uint64_t>(info.defaultNormalizedValue), std::bit_cast<uint64_t>(defaults[i]));
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
    EXPECT_EQ(std::bit_cast<uint64_t>(p.controller->getParamNormalized(info.id)), std::bit_cast<uint64_t>(defaults[i]));
  }
  ParameterInfo untouched;
  fillFF(&untouched);
  // Index 6 is the first one past the six parameters, and the id that keeps its 0xFF bytes shows
  // that the structure was not written.
  EXPECT_EQ(p.controller->getParameterInfo(6, untouched), kResultFalse);
  EXPECT_EQ(untouched.id, 0xFFFFFFFFu);

  struct TextCase {
    // An index into ref::paramIds, not a parameter ID.
    int position;
    double normalized;
    const char16_t* text;
  };
  // Texts have two decimals and can fall just below the value: the second parameter at 0.5 is 5.25
  // plain, as checked further down, yet its text is "5.24".
  const TextCase texts[] = {
      {0, 0.0, u"20.00"}, {0, 1.0, u"19999.99"}, {0, ref::cutoffDefaultNormalized, u"999.99"},
      {1, 0.0, u"0.50"},  {1, 0.5, u"5.24"},     {2, 0.25, u"-0.50"},
      {3, 0.5, u"0.00"},  {5, 1.0, u"1.00"},
  };
  for (const TextCase& c : texts) {
    String128 s;
    // With every unit set to 0xFFFF, the zero that wide stops at must have been written by the
    // plug-in.
    std::memset(s, 0xFF, sizeof s);
    ASSERT_EQ(p.controller->getParamStringByValue(ref::paramIds[c.position], c.normalized, s), kResultOk);
    EXPECT_EQ(wide(s), std::u16string(c.text)) << ref::paramTitles[c.position] << " " << c.normalized;
  }
  struct ParseCase {
    int position;
    const char16_t* text;
    double normalized;
  };
  // Parsing runs the mapping backwards. On a range of -1 to 1, "-0.5" gives (-0.5 + 1) / 2 = 0.25;
  // on a range of 0.5 to 10, "5.24" gives 4.74 / 9.5, about 0.4989.
  const ParseCase parses[] = {
      {0, u"1000", ref::cutoffDefaultNormalized},
      {0, u"20000", 1.0},
      {2, u"-0.5", 0.25},
      {1, u"5.24", 0.49894736842105264},
  };
  for (const ParseCase& c : parses) {
    TChar text[128] = {};
    // At most 127 units are copied, so the zeroed array keeps its terminator.
    std::u16string(c.text).copy(text, 127);
    // -7.0 lies outside the normalized range, so a result that was never set cannot match.
    ParamValue v = -7.0;
    ASSERT_EQ(p.controller->getParamValueByString(ref::paramIds[c.position], text, v), kResultOk);
    EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(c.normalized)) << ref::paramTitles[c.position];
  }
  String128 s = {};
  EXPECT_EQ(p.controller->getParamStringByValue(12345, 0.5, s), kResultFalse);

  // 0.5 + 0.5 * 9.5 = 5.25, which a double holds exactly, so plain equality is enough.
  EXPECT_EQ(p.controller->normalizedParamToPlain(ref::paramIds[1], 0.5), 5.25);
  EXPECT_EQ(p.controller->normalizedParamToPlain(ref::paramIds[0], 0.0), 20.0);
  EXPECT_EQ(p.controller->plainParamToNormalized(ref::paramIds[2], -0.5), 0.25);
  // A value above the range is accepted but clamped: 1.5 is read back as 1.0.
  EXPECT_EQ(p.controller->setParamNormalized(ref::paramIds[1], 1.5), kResultOk);
  EXPECT_EQ(p.controller->getParamNormalized(ref::paramIds[1]), 1.0);
  EXPECT_EQ(p.controller->setParamNormalized(12345, 0.5), kResultFalse);
  // No editor is offered, so a null view is the expected answer.
  EXPECT_EQ(p.controller->createView(ViewType::kEditor), nullptr);
  destroy(&p);
}

// Set-up for processing at one sample rate: the SDK host's order.
void activate(IComponent* c, IAudioProcessor* proc, double rate) {
  // The rate is announced before setActive because it takes hold at activation. The blocks sent in
  // these tests, 256 to 700 samples, stay below the maximum of 4096 given here.
  ProcessSetup setup{kRealtime, kSample32, 4096, rate};
  EXPECT_EQ(proc->setupProcessing(setup), kResultOk);
  EXPECT_EQ(c->activateBus(kAudio, kInput, 0, true), kResultOk);
  EXPECT_EQ(c->activateBus(kAudio, kOutput, 0, true), kResultOk);
  EXPECT_EQ(c->setActive(true), kResultOk);
  // Refused, as hosts allow; processing goes on regardless.
  EXPECT_EQ(proc->setProcessing(true), kNotImplemented);
}

// Undoes activate's last two steps in reverse order. The buses stay active, and the next activate
// simply switches them on again.
void deactivate(IComponent* c, IAudioProcessor* proc) {
  EXPECT_EQ(proc->setProcessing(false), kNotImplemented);
  EXPECT_EQ(c->setActive(false), kResultOk);
}

void expectBits(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
  // The comparison below reads got.size() samples from both arrays, so the sizes have to agree
  // first.
  ASSERT_EQ(got.size(), want.size());
  const long at = ref::firstDifference(got.data(), want.data(), got.size());
  // Reports one failure for the first differing sample instead of one for each. at is -1 when all
  // samples agree, so the message looks up a sample only when at is not negative.
  EXPECT_EQ(at, -1) << what << ": sample " << at << " is " << (at >= 0 ? got[at] : 0.0f) << ", expected "
                    << (at >= 0 ? want[at] : 0.0f);
}

std::vector<float> slice(const std::vector<float>& v, size_t from, size_t n) {
  // from + n must not exceed v.size(), since the iterators are not checked.
  return std::vector<float>(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + n));
}

// Changes at offset 0 that move every parameter to a setting.
void pointsFor(sdkhost::ParamChanges* changes, const ref::Setting& s, int32 offset) {
  // Each parameter gets a queue of its own with a single point at the offset given.
  for (int k = 0; k < 6; ++k) changes->point(ref::paramIds[k], offset, s.normalized[k]);
}

// Takes one instance through three activations, at 44100, 48000 and 32000 Hz, and compares each
// output bit for bit with the reference filter. Before that it checks the bus layout and what the
// plug-in refuses, so a failure there is seen apart from the audio.
TEST(SdkHostSequence, BusesActivationAndBitExactProcessingUnderAutomation) {
  REQUIRE_MODULE();
  Pair p = create(module.factory);
  ASSERT_NE(p.processor, nullptr);
  ASSERT_NE(p.controller, nullptr);
  Steinberg::Vst::HostApplication host;
  sdkhost::ComponentHandler handler;
  ASSERT_EQ(p.component->initialize(&host), kResultOk);
  ASSERT_EQ(p.controller->initialize(&host), kResultOk);
  // A second initialize without a terminate in between is refused, and the instance stays usable
  // for the rest of the test.
  EXPECT_EQ(p.component->initialize(&host), kResultFalse);
  ASSERT_EQ(p.controller->setComponentHandler(&handler), kResultOk);
  // The controller holds exactly one reference on the handler until destroy passes null.
  EXPECT_EQ(handler.refs, 1);

  TUID controllerCid;
  ASSERT_EQ(p.component->getControllerClassId(controllerCid), kResultOk);
  EXPECT_EQ(cidText(controllerCid), controllerCidText);
  EXPECT_EQ(p.component->setIoMode(kAdvanced), kNotImplemented);

  EXPECT_EQ(p.component->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(p.component->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(p.component->getBusCount(kEvent, kInput), 0);
  EXPECT_EQ(p.component->getBusCount(kEvent, kOutput), 0);
  const char16_t* busNames[2] = {u"Input", u"Output"};
  for (BusDirection dir : {kInput, kOutput}) {
    BusInfo bus;
    fillFF(&bus);
    ASSERT_EQ(p.component->getBusInfo(kAudio, dir, 0, bus), kResultOk);
    EXPECT_EQ(bus.mediaType, kAudio);
    EXPECT_EQ(bus.direction, dir);
    EXPECT_EQ(bus.channelCount, 1);
    // The direction serves as the index, because the SDK defines kInput as 0 and kOutput as 1.
    expectWide(bus.name, 128, busNames[dir], true);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(bus.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    SpeakerArrangement arr = 0;
    EXPECT_EQ(p.processor->getBusArrangement(dir, 0, arr), kResultOk);
    EXPECT_EQ(arr, SpeakerArr::kMono);
  }
  BusInfo bus;
  // Index 1 is the first one past the only output bus.
  EXPECT_EQ(p.component->getBusInfo(kAudio, kOutput, 1, bus), kInvalidArgument);
  RoutingInfo rin{}, rout{};
  EXPECT_EQ(p.component->getRoutingInfo(rin, rout), kNotImplemented);

  SpeakerArrangement mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo;
  EXPECT_EQ(p.processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultFalse);
  // One stereo side is enough for a refusal, even when the other is mono.
  EXPECT_EQ(p.processor->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
  EXPECT_EQ(p.processor->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
  EXPECT_EQ(p.processor->canProcessSampleSize(kSample32), kResultOk);
  EXPECT_EQ(p.processor->canProcessSampleSize(kSample64), kNotImplemented);
  EXPECT_EQ(p.processor->getLatencySamples(), 0u);
  EXPECT_EQ(p.processor->getTailSamples(), 0u);

  // 44100 Hz with the defaults: no parameter change at all.
  {
    const ref::Setting s = ref::passthrough44k();
    activate(p.component, p.processor, s.sampleRate);
    const std::vector<float> in = ref::testSignal(1500);
    // The -1.0 fill gives samples the plug-in never wrote a definite value for the comparison.
    std::vector<float> out(in.size(), -1.0f);
    for (size_t at = 0; at < in.size(); at += 500)
      ASSERT_EQ(sdkhost::processBlock(p.processor, &in[at], &out[at], 500, nullptr, s.sampleRate), kResultOk);
    // The reference is rendered in one go while the plug-in worked in three blocks of 500, so the
    // block boundaries must leave no trace.
    expectBits(out, ref::render(s.coeffs, in), s.name);
    deactivate(p.component, p.processor);
  }

  // 48000 Hz: each activation starts from rest; automation drives the
  // settings through the SDK's parameter change semantics.
  const ref::Setting low = ref::lowpass48k();
  const ref::Setting high = ref::highpass48k();
  activate(p.component, p.processor, 48000.0);
  const size_t block = 256;
  const std::vector<float> in = ref::testSignal(4 * block);
  std::vector<float> out(in.size(), -1.0f);
  // One unbroken lowpass render over blocks A, B and C, 3 * 256 = 768 samples. The output matches
  // only if the filter's memory carries across blocks, block B resets nothing, and the change
  // inside block C is not heard yet.
  const std::vector<float> lowRef = ref::render(low.coeffs, slice(in, 0, 3 * block));

  // Block A: every parameter moves to the lowpass setting at the first sample.
  sdkhost::ParamChanges a;
  pointsFor(&a, low, 0);
  ASSERT_EQ(sdkhost::processBlock(p.processor, &in[0], &out[0], block, &a, 48000.0), kResultOk);
  // The first samples are also held against a table of bit patterns, apart from the rendered
  // reference used after block C.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(ref::floatToBits(out[static_cast<size_t>(i)]), ref::lowpassImpulse[i]) << "impulse sample " << i;

  // Block B, in place: the values that are already there again (all but
  // Cutoff, whose mapped value is not exactly a float), plus an unknown ID:
  // nothing moves and the filter rings on.
  sdkhost::ParamChanges b;
  for (int k = 1; k < 6; ++k) b.point(ref::paramIds[k], 0, low.normalized[k]);
  b.point(12345, 0, 0.0);
  // Input and output are the same buffer here, so the result is copied into out afterwards for the
  // joint comparison.
  std::vector<float> inPlace = slice(in, block, block);
  ASSERT_EQ(sdkhost::processBlock(p.processor, inPlace.data(), inPlace.data(), block, &b, 48000.0), kResultOk);
  std::copy(inPlace.begin(), inPlace.end(), out.begin() + block);

  // Block C: the highpass arrives at sample 100 (a jump written as two points,
  // the old value first); it takes effect from the next block on.
  sdkhost::ParamChanges c;
  for (int k = 0; k < 6; ++k) {
    int32 index = 0;
    // Both points go into the one returned queue; calling point twice would make two queues for
    // the same parameter.
    IParamValueQueue* q = c.addParameterData(ref::paramIds[k], index);
    q->addPoint(99, low.normalized[k], index);
    q->addPoint(100, high.normalized[k], index);
  }
  ASSERT_EQ(sdkhost::processBlock(p.processor, &in[2 * block], &out[2 * block], block, &c, 48000.0), kResultOk);
  expectBits(slice(out, 0, 3 * block), lowRef, low.name);

  // Block D: the highpass from rest.
  ASSERT_EQ(sdkhost::processBlock(p.processor, &in[3 * block], &out[3 * block], block, nullptr, 48000.0), kResultOk);
  // Rendering only block D's slice starts the reference with empty memory, so a match shows that
  // the new setting also cleared what the lowpass had left in the filter.
  expectBits(slice(out, 3 * block, block), ref::render(high.coeffs, slice(in, 3 * block, block)), high.name);
  deactivate(p.component, p.processor);

  // The sample rate reaches the engine at the next activation; at 32000 Hz the
  // 20000 Hz cutoff is clamped for the prewarp.
  {
    // Half of 32000 Hz is 16000 Hz, so the 20000 Hz cutoff lies above what this rate can carry.
    const ref::Setting s = ref::clamp32k();
    activate(p.component, p.processor, s.sampleRate);
    sdkhost::ParamChanges ch;
    pointsFor(&ch, s, 0);
    const std::vector<float> x = ref::testSignal(700, 99);
    std::vector<float> y(x.size(), -1.0f);
    ASSERT_EQ(sdkhost::processBlock(p.processor, x.data(), y.data(), static_cast<int32>(x.size()), &ch, s.sampleRate),
              kResultOk);
    expectBits(y, ref::render(s.coeffs, x), s.name);
    deactivate(p.component, p.processor);
  }

  // Only the host's own queries touched the handler's count.
  EXPECT_EQ(handler.edits, 0);
  EXPECT_EQ(handler.restarts, 0);
  destroy(&p);
  // The reference seen after setComponentHandler must be gone once destroy has run, because the
  // handler lives on this test's stack.
  EXPECT_EQ(handler.refs, 0);
}

// The state is saved from a running instance, given to its own controller, and then loaded into a
// second instance, which has to produce the same samples without receiving any parameter change.
TEST(SdkHostSequence, StateTravelsToTheControllerAndASecondInstance) {
  REQUIRE_MODULE();
  const ref::Setting high = ref::highpass48k();
  Steinberg::Vst::HostApplication host;
  Pair p = create(module.factory);
  ASSERT_NE(p.processor, nullptr);
  ASSERT_NE(p.controller, nullptr);
  ASSERT_EQ(p.component->initialize(&host), kResultOk);
  ASSERT_EQ(p.controller->initialize(&host), kResultOk);

  // Right after initialize the state is the defaults.
  sdkhost::Stream fresh;
  ASSERT_EQ(p.component->getState(&fresh), kResultOk);
  const unsigned char defaults[24] = {0x00, 0x00, 0x7A, 0x44, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F,
                                      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
  // Checked with ASSERT because the memcmp below reads 24 bytes whatever the vector holds.
  ASSERT_EQ(fresh.bytes.size(), 24u);
  EXPECT_EQ(std::memcmp(fresh.bytes.data(), defaults, 24), 0);

  activate(p.component, p.processor, high.sampleRate);
  sdkhost::ParamChanges ch;
  pointsFor(&ch, high, 0);
  const std::vector<float> in = ref::testSignal(600, 7);
  std::vector<float> first(in.size(), -1.0f);
  ASSERT_EQ(sdkhost::processBlock(p.processor, in.data(), first.data(), 600, &ch, 48000.0), kResultOk);
  expectBits(first, ref::render(high.coeffs, in), high.name);

  // Saved while active, as hosts do: six little-endian floats.
  sdkhost::Stream saved;
  ASSERT_EQ(p.component->getState(&saved), kResultOk);
  ASSERT_EQ(saved.bytes.size(), 24u);
  for (int k = 0; k < 6; ++k) {
    uint32_t bits = 0;
    // Puts the bytes together from the highest down, so the result does not depend on the
    // machine's byte order: for k = 1 it takes bytes 7, 6, 5 and 4.
    for (int b = 3; b >= 0; --b) bits = (bits << 8) | saved.bytes[static_cast<size_t>(4 * k + b)];
    EXPECT_EQ(bits, ref::floatToBits(high.plain[k])) << ref::paramTitles[k];
  }
  // A zero count shows that the component kept no reference to the stream after getState returned.
  EXPECT_EQ(saved.refs, 0);

  // The controller follows the component's state.
  saved.seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(p.controller->setComponentState(&saved), kResultOk);
  // The expected value is mapped back from the plain float in the state, not taken from
  // high.normalized, because going through a float can change the last bits.
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(std::bit_cast<uint64_t>(p.controller->getParamNormalized(ref::paramIds[k])),
              std::bit_cast<uint64_t>(ref::unmap(k, high.plain[k])))
        << ref::paramTitles[k];
  // The controller keeps nothing of its own; hosts carry on without it.
  sdkhost::Stream controllerState;
  EXPECT_EQ(p.controller->getState(&controllerState), kNotImplemented);
  EXPECT_TRUE(controllerState.bytes.empty());
  deactivate(p.component, p.processor);

  // A second instance restored from the saved state, as a project reload does.
  Pair q = create(module.factory);
  ASSERT_NE(q.processor, nullptr);
  ASSERT_EQ(q.component->initialize(&host), kResultOk);
  ASSERT_EQ(q.controller->initialize(&host), kResultOk);
  // The stream has a single position, which getState left at 24 and each load moves on, so it is
  // rewound before every use.
  saved.seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(q.component->setState(&saved), kResultOk);
  saved.seek(0, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(q.controller->setComponentState(&saved), kResultOk);
  EXPECT_EQ(q.controller->setState(&controllerState), kNotImplemented);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(q.controller->getParamNormalized(ref::paramIds[k]), p.controller->getParamNormalized(ref::paramIds[k]));
  activate(q.component, q.processor, high.sampleRate);
  std::vector<float> second(in.size(), -1.0f);
  // With no change list, the highpass setting can only come from the restored state.
  ASSERT_EQ(sdkhost::processBlock(q.processor, in.data(), second.data(), 600, nullptr, 48000.0), kResultOk);
  expectBits(second, first, "restored instance");
  sdkhost::Stream again;
  ASSERT_EQ(q.component->getState(&again), kResultOk);
  // Loading and saving again gives the same bytes, so repeated project saves do not drift.
  EXPECT_EQ(again.bytes, saved.bytes);

  // A broken state is refused and changes nothing.
  sdkhost::Stream shortState;
  // 23 bytes are one short of the full state, which cuts the last float. The component and the
  // controller both have to refuse it.
  shortState.bytes.assign(saved.bytes.begin(), saved.bytes.begin() + 23);
  EXPECT_EQ(q.component->setState(&shortState), kResultFalse);
  EXPECT_EQ(q.controller->setComponentState(&shortState), kResultFalse);
  deactivate(q.component, q.processor);
  destroy(&q);
  destroy(&p);
}

}  // namespace
