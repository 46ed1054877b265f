/*
 * Reads a plug-in's identity from its factory and turns plain parameter values into the state
 * bytes its component saves. The identity comes first, because its component ID is what the state
 * function uses to create an instance. Values pass through the controller's conversion, then a
 * process call, then getState. Failures are reported through an error string, along with false or
 * an empty vector.
 */
#include "tools/preset/preset_host.h"

#include <cstring>
#include <utility>

#include "tools/hostkit/param_changes.h"
#include "tools/hostkit/uid_text.h"
#include "tools/sheet/product_sheet.h"

using namespace vst3;

namespace {

std::string field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Always returns false, so a caller can report and leave in one statement; error may be null.
bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

bool presetIdentity(const HostedModule& module, PresetIdentity* id, std::string* error) {
  IPluginFactory* f = module.factory();
  if (!f) return fail(error, "no factory");
  // Pairs each category with the ID it fills, so a failure on the controller leaves the
  // component's ID already set.
  for (const auto& [category, cid] : {std::pair{sheet::componentClass.category, &id->component},
                                      std::pair{sheet::controllerClass.category, &id->controller}})
    if (!module.classId(category, cid)) return fail(error, std::string("the factory lists no \"") + category + "\"");
  id->classId = uidText(id->component);
  PFactoryInfo info{};
  if (f->vtbl->getFactoryInfo(f, &info) != kResultOk) return fail(error, "the factory gives no factory information");
  id->meta.vendor = field(info.vendor, sizeof info.vendor);
  const int32 count = f->vtbl->countClasses(f);
  for (int32 i = 0; i < count; ++i) {
    PClassInfo2 c{};
    // Classes are matched by the 16 raw ID bytes, not by name, and one that gives no information
    // is skipped rather than treated as an error.
    if (f->vtbl->getClassInfo2(f, i, &c) != kResultOk || std::memcmp(c.cid, id->component.bytes, 16) != 0) continue;
    id->meta.pluginName = field(c.name, sizeof c.name);
    id->meta.category = field(c.subCategories, sizeof c.subCategories);
    return true;
  }
  return fail(error, "the factory gives no class information for the component");
}

std::vector<unsigned char> presetStateFor(const HostedModule& module, const PresetIdentity& id,
                                          const HostedController& controller, const double plain[6],
                                          std::string* error) {
  const std::vector<HostedParameter>& params = controller.parameters();
  // The loop below indexes plain by the controller's parameter count, so this test must come
  // before it to keep k within the six values.
  if (params.size() != 6) {
    fail(error, "the controller lists " + std::to_string(params.size()) + " parameters, not 6");
    return {};
  }
  HostedComponent component;
  if (!component.create(module.factory(), id.component, 48000, 512, error)) return {};
  IEditController* c = controller.controller();
  ParamChanges changes;
  for (size_t k = 0; k < params.size(); ++k)
    changes.point(params[k].id, 0, c->vtbl->plainParamToNormalized(c, params[k].id, plain[k]));
  // The call passes a count of 0, with one float standing in for both buffers: its purpose is to
  // deliver the queued changes, which must happen before getState.
  float none = 0.0f;
  tresult r = component.process(&none, &none, 0, changes.changes());
  if (r != kResultOk) {
    fail(error, "the component's process call failed (" + resultName(r) + ")");
    return {};
  }
  std::vector<unsigned char> state;
  r = component.getState(&state);
  if (r != kResultOk) {
    fail(error, "the component gave no state (" + resultName(r) + ")");
    return {};
  }
  return state;
}

// Each part is cleaned before joining, because cleaning the joined path would replace its
// separator: vendor "A/B" and name "C" give "A_B/C".
std::string presetFolder(const PresetMeta& meta) {
  return presetSafeName(meta.vendor) + "/" + presetSafeName(meta.pluginName);
}
