/*
 * Builds lists of parameter changes and offers them through function tables, so a plug-in reads
 * them as it would a host's. The lists are filled with point or queue and handed over with
 * changes(); the plug-in then asks for the count, a queue by index and that queue's points. The
 * fault fields are consulted during those reads, so they can be set after filling. Queues belong
 * to the ParamChanges, which must outlive the call.
 */
#include "tools/hostkit/param_changes.h"

#include <algorithm>

#include "vst3/uid.h"

using namespace vst3;

namespace {

// These casts hold because face is the first member, so its address is that of the whole object.
ParamQueue* queueOf(IParamValueQueue* q) { return reinterpret_cast<ParamQueue*>(q); }
ParamChanges* changesOf(IParameterChanges* c) { return reinterpret_cast<ParamChanges*>(c); }

// Host objects live on the host's stack or heap; counts are not tracked.
tresult queueQueryInterface(IParamValueQueue* q, const char* iid, void** obj) {
  const bool ok = uidEquals(iid, iidFUnknown) || uidEquals(iid, iidIParamValueQueue);
  *obj = ok ? q : nullptr;
  return ok ? kResultOk : kNoInterface;
}
uint32 queueAddRef(IParamValueQueue*) { return 1; }
uint32 queueRelease(IParamValueQueue*) { return 1; }
ParamID queueGetParameterId(IParamValueQueue* q) { return queueOf(q)->id; }
int32 queueGetPointCount(IParamValueQueue* q) { return static_cast<int32>(queueOf(q)->points.size()); }

tresult queueGetPoint(IParamValueQueue* q, int32 index, int32* offset, ParamValue* value) {
  ParamQueue* self = queueOf(q);
  // The default failPoint of -1 never matches, as negative indexes are refused first. On refusal
  // offset and value are left unwritten.
  if (index < 0 || index >= static_cast<int32>(self->points.size()) || index == self->failPoint) return kResultFalse;
  *offset = self->points[index].first;
  *value = self->points[index].second;
  return kResultOk;
}

tresult queueAddPoint(IParamValueQueue* q, int32 offset, ParamValue value, int32* index) {
  ParamQueue* self = queueOf(q);
  // Points stay in the order they were added; nothing here sorts them by offset.
  self->points.emplace_back(offset, value);
  if (index) *index = static_cast<int32>(self->points.size()) - 1;
  return kResultOk;
}

const IParamValueQueueVtbl paramQueueVtbl = {
    .unknown = {queueQueryInterface, queueAddRef, queueRelease},
    .getParameterId = queueGetParameterId,
    .getPointCount = queueGetPointCount,
    .getPoint = queueGetPoint,
    .addPoint = queueAddPoint,
};

tresult changesQueryInterface(IParameterChanges* c, const char* iid, void** obj) {
  const bool ok = uidEquals(iid, iidFUnknown) || uidEquals(iid, iidIParameterChanges);
  *obj = ok ? c : nullptr;
  return ok ? kResultOk : kNoInterface;
}
uint32 changesAddRef(IParameterChanges*) { return 1; }
uint32 changesRelease(IParameterChanges*) { return 1; }

int32 changesGetParameterCount(IParameterChanges* c) {
  ParamChanges* self = changesOf(c);
  // The hook runs before the count is worked out, so changes it makes to the queues or the
  // override show in this answer.
  if (self->onCount) self->onCount();
  return self->countOverride >= 0 || self->countOverrideAny ? self->countOverride
                                                            : static_cast<int32>(self->queues.size());
}

IParamValueQueue* changesGetParameterData(IParameterChanges* c, int32 index) {
  ParamChanges* self = changesOf(c);
  if (index < 0 || index >= static_cast<int32>(self->queues.size())) return nullptr;
  // The fault list is searched only when a test set one: the benchmarks time
  // the plug-in, not this double.
  if (!self->nullAt.empty() && std::find(self->nullAt.begin(), self->nullAt.end(), index) != self->nullAt.end())
    return nullptr;
  // Adding further queues leaves this pointer valid; clear ends its life.
  return &self->queues[index].face;
}

IParamValueQueue* changesAddParameterData(IParameterChanges* c, const ParamID* id, int32* index) {
  ParamChanges* self = changesOf(c);
  for (size_t i = 0; i < self->queues.size(); ++i)
    if (self->queues[i].id == *id) {
      if (index) *index = static_cast<int32>(i);
      return &self->queues[i].face;
    }
  ParamQueue& q = self->queue(*id);
  if (index) *index = static_cast<int32>(self->queues.size()) - 1;
  return &q.face;
}

const IParameterChangesVtbl paramChangesVtbl = {
    .unknown = {changesQueryInterface, changesAddRef, changesRelease},
    .getParameterCount = changesGetParameterCount,
    .getParameterData = changesGetParameterData,
    .addParameterData = changesAddParameterData,
};

}  // namespace

ParamChanges::ParamChanges() : face{&paramChangesVtbl} {}

ParamQueue& ParamChanges::queue(ParamID id) {
  ParamQueue& q = queues.emplace_back();
  // The table is attached here, so a queue must be made through this method to be callable.
  q.face.vtbl = &paramQueueVtbl;
  q.id = id;
  return q;
}

ParamChanges& ParamChanges::point(ParamID id, int32_t offset, double value) {
  // If queue() made several queues for one ID, the first of them takes the point.
  for (ParamQueue& q : queues)
    if (q.id == id) {
      q.points.emplace_back(offset, value);
      return *this;
    }
  queue(id).points.emplace_back(offset, value);
  return *this;
}

void ParamChanges::clear() {
  // onCount is kept; failPoint settings go with their queues.
  queues.clear();
  nullAt.clear();
  countOverride = -1;
  countOverrideAny = false;
}
