/* The rows of zvalue-table through libzvalue: reads one pair a line (betta and c separated by
 * blanks) from standard input and writes the header and a row a pair, tab-separated: betta, c,
 * the branch, x and z. Blank lines and lines whose first character is "#" are passed over; a
 * line that is not a pair gives a row marked "invalid" and a message, and exit status 1.
 *
 *   cc zvalue-rows.c $(pkg-config --cflags --libs zvalue) -o zvalue-rows */
#include <stdio.h>
#include <string.h>
#include <zvalue/zvalue.h>

static const char *const branches[] = {"invalid", "equal", "greater", "smaller"};

/* The next field of blanks-separated text, or an empty one. */
static size_t field(const char *line, size_t *at, const char **start) {
  size_t length = 0;
  while (line[*at] == ' ' || line[*at] == '\t') ++*at;
  *start = line + *at;
  while (line[*at] != '\0' && line[*at] != ' ' && line[*at] != '\t') ++*at, ++length;
  return length;
}

int main(void) {
  static char line[1 << 16];
  long number = 0;
  int status = 0;
  fputs("betta\tc\tbranch\tx\tz\n", stdout);
  while (fgets(line, sizeof line, stdin) != NULL) {
    const char *betta, *c, *rest;
    size_t at = 0, bettaLength, cLength;
    zv_evaluation e;
    char x[ZV_TEXT_SIZE] = "";
    ++number;
    line[strcspn(line, "\r\n")] = '\0';
    bettaLength = field(line, &at, &betta);
    if (bettaLength == 0 || betta[0] == '#') continue;
    cLength = field(line, &at, &c);
    if (field(line, &at, &rest) != 0 || cLength == 0 ||
        zv_evaluate_text_n(betta, bettaLength, c, cLength, 0, &e) != ZV_OK ||
        e.branch == ZV_BRANCH_NONE) {
      fprintf(stderr, "zvalue-rows: %ld: %s\n", number,
              cLength == 0 || rest[0] != '\0' ? "not a pair" : zv_status_text(e.fault));
      printf("%.*s\t%.*s\tinvalid\t\t\n", (int)bettaLength, betta, (int)cLength, c);
      status = 1;
      continue;
    }
    if (e.has_x) zv_to_text(e.x, x, sizeof x);
    printf("%.*s\t%.*s\t%s\t%s\t%s\n", (int)bettaLength, betta, (int)cLength, c,
           branches[e.branch], x, e.text_utf8);
  }
  return status;
}
