/* The C header compiled as C99 with every warning: a short use of the API in C. */
#include <string.h>
#include <zvalue/zvalue.h>

int zvalueHeaderInC(void) {
  zv_real betta, c, sum;
  zv_evaluation e;
  char text[ZV_TEXT_SIZE];
  if (zv_from_text("30", &betta) != ZV_OK || zv_from_double(10.0, &c) != ZV_OK) return 1;
  if (zv_add(betta, c, &sum) != ZV_OK || zv_to_text(sum, text, sizeof text) != ZV_OK) return 2;
  if (strcmp(text, "40") != 0) return 3;
  if (zv_evaluate(betta, c, ZV_WITH_STEPS, &e) != ZV_OK) return 4;
  if (e.outcome != ZV_OUTCOME_VALUE || strcmp(e.text_utf8, "-85.31") != 0) return 5;
  return 0;
}

/* Any int where the API takes an enumeration, as a C caller may give one; the library must
 * refuse or name it without loading it as the enumeration. */
const char* zvalueStatusTextOf(int status) {
  return zv_status_text((zv_status)status);
}

const char* zvalueOutcomeNameOf(int outcome) {
  return zv_outcome_name((zv_outcome)outcome);
}

const char* zvalueBranchNameOf(int branch) {
  return zv_branch_name((zv_branch)branch);
}

void zvalueSetTableForm(zv_table_options* options, int form) {
  options->form = (zv_table_form)form;
}
