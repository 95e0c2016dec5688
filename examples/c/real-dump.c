/* Prints a file of six-byte values, one a line: its offset, the shortest text and the double.
 *
 *   cc real-dump.c $(pkg-config --cflags --libs zvalue) -o real-dump
 *   real-dump FILE */
#include <stdio.h>
#include <zvalue/zvalue.h>

int main(int argc, char **argv) {
  FILE *file;
  zv_real value;
  long offset = 0;
  size_t got;
  if (argc != 2) {
    fprintf(stderr, "usage: real-dump FILE\n");
    return 2;
  }
  file = fopen(argv[1], "rb");
  if (file == NULL) {
    perror(argv[1]);
    return 1;
  }
  /* The six bytes as they lie in the file are the value. */
  while ((got = fread(value.bytes, 1, sizeof value.bytes, file)) == sizeof value.bytes) {
    char text[ZV_TEXT_SIZE];
    zv_to_text(value, text, sizeof text);
    printf("%ld\t%s\t%.17g\n", offset, text, zv_to_double(value));
    offset += 6;
  }
  if (ferror(file) || got != 0) {
    fprintf(stderr, "real-dump: %s: %s\n", argv[1],
            ferror(file) ? "cannot be read" : "not a whole number of values");
    return 1;
  }
  fclose(file);
  return 0;
}
