/*
 * Records every host callback the core makes into one process-wide log of Call records, so tests
 * can check what the host received and in what order. Each per-name callback is a template
 * instance indexed by its name's position, so a plain function pointer knows its property name
 * without captured state. install registers those once and sets the matrix, gradients and measure
 * callbacks every time, then clears the log and the scripted sizes. The measure callback logs its
 * arguments and answers with the size set through setMeasuredSize, packed into one 64-bit value.
 * callsFor and callsOf filter the log in recording order.
 */
#include "fake_host.h"

#include <bit>
#include <utility>

#include "prop_registry.h"

namespace fakehost {
namespace {

constexpr size_t kRegistryNames = cuiprops::kMetaCount;
// Registry names take indexes 0 to kRegistryNames - 1 and the extra names follow, so with N
// registry names index N is "customProp" and N + 1 is "elevation".
constexpr size_t kNameCount = kRegistryNames + std::size(kExtraNames);

const char* nameAt(size_t i) {
  return i < kRegistryNames ? cuiprops::kMeta[i].name : kExtraNames[i - kRegistryNames];
}

// A function-local static is built on first use, whatever the order in which other statics are
// initialised; it is keyed by node pointer.
std::map<CUINodeRef, std::pair<float, float>>& sizes() {
  static std::map<CUINodeRef, std::pair<float, float>> table;
  return table;
}

Call makeCall(Kind kind, const char* prop, int32_t screenId, CUINodeRef node) {
  Call call;
  call.kind = kind;
  call.prop = prop;
  call.screenId = screenId;
  call.node = node;
  return call;
}

// The name index is a template argument, so each instance is a distinct plain function that can be
// registered by pointer and still logs its own name.
template <size_t I>
void onFloat(int32_t screenId, CUINodeRef node, float value) {
  Call call = makeCall(Kind::Float, nameAt(I), screenId, node);
  call.number = value;
  calls().push_back(call);
}

template <size_t I>
void onString(int32_t screenId, CUINodeRef node, const char* value) {
  Call call = makeCall(Kind::String, nameAt(I), screenId, node);
  call.text = value;
  calls().push_back(call);
}

template <size_t I>
void onColor(int32_t screenId, CUINodeRef node, uint32_t color) {
  Call call = makeCall(Kind::Color, nameAt(I), screenId, node);
  call.color = color;
  calls().push_back(call);
}

template <size_t I>
void onReset(int32_t screenId, CUINodeRef node) {
  calls().push_back(makeCall(Kind::Reset, nameAt(I), screenId, node));
}

// The nine floats are copied into the record, so they stay readable after the callback returns;
// prop stays empty for this kind.
void onMatrix(int32_t screenId, CUINodeRef node, const float* m) {
  Call call = makeCall(Kind::Matrix, "", screenId, node);
  for (size_t i = 0; i < 9; ++i) call.matrix[i] = m[i];
  calls().push_back(call);
}

void onGradients(int32_t screenId, CUINodeRef node, const CUIGradient* gradients,
                 uint32_t count) {
  Call call = makeCall(Kind::Gradients, "", screenId, node);
  call.gradients = gradients;
  // The array pointer is logged as handed over, and records are copied only when it is non-null,
  // so a null array with a nonzero count logs an empty gradientRecords while gradientCount still
  // shows the count.
  if (gradients) call.gradientRecords.assign(gradients, gradients + count);
  call.gradientCount = count;
  calls().push_back(call);
}

int64_t onMeasure(int32_t screenId, CUINodeRef node, float width, uint8_t widthMode,
                  float height, uint8_t heightMode) {
  Call call = makeCall(Kind::Measure, "", screenId, node);
  call.number = width;
  call.widthMode = widthMode;
  call.heightMode = heightMode;
  call.height = height;
  calls().push_back(call);
  auto at = sizes().find(node);
  // A node never given a size answers 0 x 0.
  return at == sizes().end() ? packSize(0, 0) : packSize(at->second.first, at->second.second);
}

// Each fold runs over every index, so each name gets four callbacks: float, string, uint (logged
// as a colour) and reset.
template <size_t... I>
void registerAll(std::index_sequence<I...>) {
  (addFloatHandler(nameAt(I), &onFloat<I>), ...);
  (addStringHandler(nameAt(I), &onString<I>), ...);
  (addUIntHandler(nameAt(I), &onColor<I>), ...);
  (addResetHandler(nameAt(I), &onReset<I>), ...);
}

}  // namespace

void install() {
  // The single callbacks can be replaced, so they are put back every time.
  setMeasureFunc(&onMeasure);
  setMatrixHandler(&onMatrix);
  setGradientsHandler(&onGradients);
  // The lambda runs once per process on the first install; later installs only restore the single
  // callbacks and clear.
  static const bool registered = [] {
    registerAll(std::make_index_sequence<kNameCount>());
    return true;
  }();
  (void)registered;
  // Each install starts with an empty log and every node measuring 0 x 0.
  clear();
}

std::vector<Call>& calls() {
  static std::vector<Call> log;
  return log;
}

void clear() {
  calls().clear();
  sizes().clear();
}

std::vector<Call> callsFor(Kind kind, const std::string& prop) {
  std::vector<Call> out;
  for (const Call& call : calls()) {
    if (call.kind == kind && call.prop == prop) out.push_back(call);
  }
  return out;
}

std::vector<Call> callsOf(Kind kind) {
  std::vector<Call> out;
  for (const Call& call : calls()) {
    if (call.kind == kind) out.push_back(call);
  }
  return out;
}

void setMeasuredSize(CUINodeRef node, float width, float height) {
  sizes()[node] = {width, height};
}

// Width's IEEE bit pattern goes in the high 32 bits and height's in the low 32, so packSize(0, 0)
// is 0.
int64_t packSize(float width, float height) {
  const uint64_t bits = (static_cast<uint64_t>(std::bit_cast<uint32_t>(width)) << 32) |
                        std::bit_cast<uint32_t>(height);
  return static_cast<int64_t>(bits);
}

}  // namespace fakehost
