// Arbitrary bytes through the C API's text entries, zv_from_text_n and zv_evaluate_text_n: every
// status is one the header names, a failure leaves the result as it was, separators around a
// text change nothing, a value read has a shortest text that reads back close to it, and the
// evaluation of two texts is that of their values or names the first text that failed.
#include <zvalue/zvalue.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool same(const zv_real& a, const zv_real& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

// The status of one text; on success its value, which the text of the value reads back as.
zv_status read(std::string_view text, zv_real& value) {
  const zv_real untouched = {{0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5}};
  value = untouched;
  const zv_status status = zv_from_text_n(text.data(), text.size(), &value);
  check(status == ZV_OK || status == ZV_OUT_OF_RANGE ||
        (status >= ZV_SYNTAX && status <= ZV_TOO_LONG));
  if (status != ZV_OK) {
    check(same(value, untouched));
    return status;
  }
  // The same with separators around it.
  zv_real again;
  const std::string padded = " \t" + std::string(text) + '\n';
  check(zv_from_text_n(padded.data(), padded.size(), &again) == ZV_OK && same(again, value));
  // A text ending in 0 reads as the same, where the text holds no 0 of its own.
  if (text.find('\0') == std::string_view::npos) {
    const std::string terminated(text);
    check(zv_from_text(terminated.c_str(), &again) == ZV_OK && same(again, value));
  }
  // The shortest text reads back within a unit of its twelfth digit, the fixed one is whole.
  char shortest[ZV_TEXT_SIZE];
  check(zv_to_text(value, shortest, sizeof shortest) == ZV_OK);
  check(zv_from_text(shortest, &again) == ZV_OK);
  const double original = zv_to_double(value);
  check(std::abs(zv_to_double(again) - original) <= std::abs(original) * 1e-11);
  char fixed[ZV_TEXT_SIZE];
  check(zv_to_fixed_text(value, 11, fixed, sizeof fixed) == ZV_OK);
  check(std::strlen(fixed) < sizeof fixed);
  return ZV_OK;
}

void checkSameEvaluation(const zv_evaluation& a, const zv_evaluation& b) {
  check(a.outcome == b.outcome && a.fault == b.fault && a.branch == b.branch);
  check(same(a.betta, b.betta) && same(a.c, b.c) && a.has_x == b.has_x && same(a.x, b.x) &&
        same(a.z, b.z));
  check(std::strcmp(a.text_utf8, b.text_utf8) == 0 && std::strcmp(a.text_cp866, b.text_cp866) == 0);
  for (int i = 0; i < ZV_STEP_COUNT; ++i) {
    check(a.steps[i].state == b.steps[i].state && same(a.steps[i].value, b.steps[i].value));
  }
}

}  // namespace

// The first byte chooses the flags (its low three bits, the third an unknown flag); the rest is
// betta's text up to the first line feed and c's after it, and also one text as a whole.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  zv_real value;
  read(input, value);
  if (size == 0) return 0;
  const unsigned flags = data[0] & 7u;
  const std::string_view rest = input.substr(1);
  const std::size_t end = rest.find('\n');
  const std::string_view bettaText = rest.substr(0, end);
  const std::string_view cText = end == std::string_view::npos ? "" : rest.substr(end + 1);

  zv_evaluation e;
  const zv_status status =
      zv_evaluate_text_n(bettaText.data(), bettaText.size(), cText.data(), cText.size(), flags, &e);
  if (flags & ~(ZV_WITH_STEPS | ZV_WITHOUT_TEXTS)) {
    check(status == ZV_INVALID_ARGUMENT);
    return 0;
  }
  check(status == ZV_OK);
  zv_real betta;
  zv_real c;
  const zv_status bettaStatus = read(bettaText, betta);
  if (bettaStatus != ZV_OK) {
    check(e.outcome == ZV_OUTCOME_BAD_BETTA && e.fault == bettaStatus &&
          e.branch == ZV_BRANCH_NONE);
    return 0;
  }
  const zv_status cStatus = read(cText, c);
  if (cStatus != ZV_OK) {
    check(e.outcome == ZV_OUTCOME_BAD_C && e.fault == cStatus && e.branch == ZV_BRANCH_NONE);
    return 0;
  }
  zv_evaluation fromValues;
  check(zv_evaluate(betta, c, flags, &fromValues) == ZV_OK);
  checkSameEvaluation(e, fromValues);
  check(e.outcome <= ZV_OUTCOME_OUT_OF_RANGE && e.branch != ZV_BRANCH_NONE);
  check(same(e.betta, betta) && same(e.c, c));
  return 0;
}
