/* The rows of zvalue-table through libzvalue's table session: reads standard input with
 * zvalue-table's options (--csv, --decimal-comma, --trace, --fields B,C) and writes what
 * zvalue-table writes: the rows to standard output, the messages to standard error, and its
 * exit status, 0, or 1 when a record was invalid; 2 for an unknown option, an input that cannot
 * be read or an output that cannot be written.
 *
 *   cc zvalue-rows.c $(pkg-config --cflags --libs zvalue) -o zvalue-rows */
#include <stdio.h>
#include <string.h>
#include <zvalue/zvalue.h>

/* The rows to standard output; user points to a flag set when they cannot be written. */
static void rows(void *user, const char *bytes, size_t size) {
  if (fwrite(bytes, 1, size, stdout) != size) *(int *)user = 1;
}

static void message(void *user, const char *text, size_t size) {
  (void)user;
  fwrite(text, 1, size, stderr);
}

/* "B,C": two field numbers from 1. */
static int fields(const char *list, zv_table_options *options) {
  char end;
  return sscanf(list, "%d,%d%c", &options->betta_field, &options->c_field, &end) == 2 &&
         options->betta_field > 0 && options->c_field > 0 && strspn(list, "0123456789,") ==
         strlen(list);
}

int main(int argc, char **argv) {
  static char block[1 << 16];
  zv_table_options options = {ZV_TABLE_TABS, 0, 0, 0, NULL, NULL};
  int failed = 0, i, status;
  zv_table_sink sink = {rows, message, NULL, NULL};
  zv_table *table;
  size_t n;
  sink.user = &failed;
  for (i = 1; i < argc; ++i) {
    const char *option = argv[i];
    if (strcmp(option, "--csv") == 0) {
      if (options.form == ZV_TABLE_TABS) options.form = ZV_TABLE_CSV;
    } else if (strcmp(option, "--decimal-comma") == 0) {
      options.form = ZV_TABLE_DECIMAL_COMMA;
    } else if (strcmp(option, "--trace") == 0) {
      options.trace = 1;
    } else if (!(strncmp(option, "--fields=", 9) == 0 && fields(option + 9, &options)) &&
               !(strcmp(option, "--fields") == 0 && i + 1 < argc && fields(argv[++i], &options))) {
      fprintf(stderr, "zvalue-rows: unknown option '%s'\n", option);
      return 2;
    }
  }
  if (zv_table_begin(&options, &sink, &table) != ZV_OK) {
    fputs("zvalue-rows: invalid options\n", stderr);
    return 2;
  }
  while ((n = fread(block, 1, sizeof block, stdin)) > 0) zv_table_feed(table, block, n);
  status = zv_table_end(table);
  if (ferror(stdin)) {
    fputs("zvalue-rows: cannot read standard input\n", stderr);
    return 2;
  }
  if (fflush(stdout) != 0 || failed) {
    fputs("zvalue-rows: write error\n", stderr);
    return 2;
  }
  return status;
}
