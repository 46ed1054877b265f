/*
 * Loads the bundle under test through a googletest environment and supplies helpers that check
 * every step they take. A test passes its Pair from create to initializeBoth, then activate and
 * deactivate where it processes audio, and last destroy, whose expected reference counts rest on
 * the references create took. A failed load is only stored as text, so a test must look at
 * moduleLoadError before it uses the module.
 */
#include "sdk_checks.h"

namespace sdktest {

sdkhost::Module module;

namespace {

// One load per test program, exit after the last test.
class ModuleEnvironment : public ::testing::Environment {
 public:
  std::string loadError;
  void SetUp() override { loadError = sdkhost::load(sdkhost::bundleUnderTest(), &module); }
  // The SDK host ignores what the last exit returns; so does this one.
  void TearDown() override { sdkhost::unload(&module); }
};
// Runs during static initialization, so the environment is registered before the tests start.
// googletest owns and deletes the object.
ModuleEnvironment* environment =
    static_cast<ModuleEnvironment*>(::testing::AddGlobalTestEnvironment(new ModuleEnvironment));

}  // namespace

std::string cidText(const TUID cid) {
  // 16 bytes as hex digits make 32 characters, plus the terminator.
  char8 text[33] = {};
  FUID::fromTUID(cid).toString(text);
  return text;
}

void expectText(const char8* field, size_t size, const std::string& text) {
  // Strictly less, since the terminator needs a place: 63 characters fit a field of 64, 64 do not.
  ASSERT_LT(text.size(), size);
  EXPECT_EQ(std::string(field, text.size()), text);
  EXPECT_EQ(field[text.size()], 0) << text;
  // Holds only if the caller filled the field with 0xFF before the call under test.
  for (size_t i = text.size() + 1; i < size; ++i)
    ASSERT_EQ(static_cast<unsigned char>(field[i]), 0xFF) << text << " byte " << i;
}

void expectWide(const char16* field, size_t units, const std::u16string& text, bool zeroToEnd) {
  ASSERT_LT(text.size(), units);
  EXPECT_EQ(std::u16string(field, text.size()), text);
  EXPECT_EQ(field[text.size()], 0);
  for (size_t i = text.size() + 1; i < units; ++i) ASSERT_EQ(field[i], zeroToEnd ? 0 : 0xFFFF) << "unit " << i;
}

// Component and processor are two references to one object. Failures here are not fatal, and
// initializeBoth stops at a null face.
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
  // Cleared so that a failed call cannot pass the component's pointer off as the controller.
  obj = nullptr;
  EXPECT_EQ(f->createInstance(cid, IEditController::iid, &obj), kResultOk);
  p.controller = static_cast<IEditController*>(obj);
  return p;
}

void initializeBoth(const Pair& p, FUnknown* host) {
  ASSERT_NE(p.component, nullptr);
  ASSERT_NE(p.processor, nullptr);
  ASSERT_NE(p.controller, nullptr);
  ASSERT_EQ(p.component->initialize(host), kResultOk);
  ASSERT_EQ(p.controller->initialize(host), kResultOk);
}

void destroy(Pair* p) {
  if (p->controller) {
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
    // The component's own reference is still held, hence 1 here and 0 after the next release. A
    // reference kept elsewhere shows up as a higher count.
    EXPECT_EQ(p->processor->release(), 1u);
  }
  if (p->component) {
    EXPECT_EQ(p->component->release(), 0u);
  }
  *p = Pair{};
}

const std::string& moduleLoadError() { return environment->loadError; }

void activate(IComponent* c, IAudioProcessor* proc, double rate) {
  // Rate and largest block (4096 samples) are set while the component is inactive, as VST 3
  // demands, so this precedes setActive.
  ProcessSetup setup{kRealtime, kSample32, 4096, rate};
  EXPECT_EQ(proc->setupProcessing(setup), kResultOk);
  EXPECT_EQ(c->activateBus(kAudio, kInput, 0, true), kResultOk);
  EXPECT_EQ(c->activateBus(kAudio, kOutput, 0, true), kResultOk);
  EXPECT_EQ(c->setActive(true), kResultOk);
  // Refused, as hosts allow; processing goes on regardless.
  EXPECT_EQ(proc->setProcessing(true), kNotImplemented);
}

void deactivate(IComponent* c, IAudioProcessor* proc) {
  EXPECT_EQ(proc->setProcessing(false), kNotImplemented);
  EXPECT_EQ(c->setActive(false), kResultOk);
}

void expectBits(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
  // Fatal because the comparison reads got.size() samples from both vectors.
  ASSERT_EQ(got.size(), want.size());
  const long at = ref::firstDifference(got.data(), want.data(), got.size());
  EXPECT_EQ(at, -1) << what << ": sample " << at << " is " << (at >= 0 ? got[at] : 0.0f) << ", expected "
                    << (at >= 0 ? want[at] : 0.0f);
}

// The caller keeps from + n within v.size(); nothing here checks it.
std::vector<float> slice(const std::vector<float>& v, size_t from, size_t n) {
  return std::vector<float>(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + n));
}

void pointsFor(sdkhost::ParamChanges* changes, const ref::Setting& s, int32 offset) {
  for (int k = 0; k < 6; ++k) changes->point(ref::paramIds[k], offset, s.normalized[k]);
}

}  // namespace sdktest
