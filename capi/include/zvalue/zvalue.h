/* libzvalue: the 48-bit real type of zvalue, its text forms, the evaluation of z and the table
 * session of zvalue-table, as a C API. Every function but those of a table session is pure: it
 * reads its arguments, writes its results and keeps nothing, so any number of threads may call
 * any of them at once. A table session keeps its state in its own object, which one thread uses
 * at a time; sessions on different threads are independent. */
#ifndef ZVALUE_ZVALUE_H
#define ZVALUE_ZVALUE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) && defined(ZVALUE_BUILDING_LIBRARY)
#define ZV_API __attribute__((visibility("default")))
#else
#define ZV_API
#endif

/* The version of this header, the project's (the build writes it in). */
#define ZV_VERSION_MAJOR @PROJECT_VERSION_MAJOR@
#define ZV_VERSION_MINOR @PROJECT_VERSION_MINOR@
#define ZV_VERSION_PATCH @PROJECT_VERSION_PATCH@
#define ZV_VERSION_STRING "@PROJECT_VERSION@"

/* The version of the library that runs, "MAJOR.MINOR.PATCH"; it may be newer than the header's
 * ZV_VERSION_STRING, never of another major version. */
ZV_API const char* zv_version(void);

/* A value as its six bytes of storage lie in memory: byte 0 is the exponent field e (bias 129),
 * bytes 1 to 5 hold the 39 fraction bits from the lowest up, and bit 7 of byte 5 is the sign.
 * The value is ±2^(e−129) × (1 + fraction / 2^39); e = 0 is the value 0 whatever the other bits
 * hold. Every pattern of six bytes is a value, so a record read from a file is one as it is. */
typedef struct zv_real {
  unsigned char bytes[6];
} zv_real;

typedef enum zv_status {
  ZV_OK = 0,
  /* The result lies beyond the largest value, (2 − 2^−39) × 2^126; also a double that is an
   * infinity. A result below the smallest positive value, 2^−128, is 0 and no failure. */
  ZV_OUT_OF_RANGE = 1,
  ZV_DIVISION_BY_ZERO = 2,
  /* A logarithm of a value that is not positive. */
  ZV_NOT_POSITIVE = 3,
  /* A double that is not a number. */
  ZV_NOT_A_NUMBER = 4,
  /* The faults of a text, as the number reader finds them; a text beyond the range gives
   * ZV_OUT_OF_RANGE. Not wholly of the syntax of one number, or no number at all: */
  ZV_SYNTAX = 5,
  /* All the digits, the point left aside, form a whole number beyond the largest value: */
  ZV_TOO_MANY_DIGITS = 6,
  /* A written exponent outside −63 to 63: */
  ZV_EXPONENT = 7,
  /* The exponent less the digits after the point outside −74 to 38: */
  ZV_SCALE = 8,
  /* A number longer than 64 characters: */
  ZV_TOO_LONG = 9,
  /* A null pointer where one is needed, decimals below 0, or unknown flags. */
  ZV_INVALID_ARGUMENT = 10,
  /* The buffer for a text is shorter than the text and its terminating 0. */
  ZV_BUFFER_TOO_SMALL = 11
} zv_status;

/* A short English phrase for a status, such as "out of range"; never null. */
ZV_API const char* zv_status_text(zv_status status);

/* Conversions. The value exactly; every zero gives +0.0. */
ZV_API double zv_to_double(zv_real value);
/* The double rounded to the nearest value, a tie away from zero; below the smallest positive
 * value 0. Fails beyond the largest value and for a NaN. */
ZV_API zv_status zv_from_double(double value, zv_real* result);

/* Reads one number as the program reads a typed one ("30", "-12.5e-3", "1E10"): separators
 * (bytes 0 to 32) may stand around it, nothing else. zv_from_text takes a text ending in 0,
 * zv_from_text_n the length bytes at text. On failure the status says why and *result is left
 * as it was. */
ZV_API zv_status zv_from_text(const char* text, zv_real* result);
ZV_API zv_status zv_from_text_n(const char* text, size_t length, zv_real* result);

/* The room that any text of a value takes, with its terminating 0. */
#define ZV_TEXT_SIZE 56
/* The shortest text of up to 12 significant digits that zv_from_text reads back as the same
 * value: "30", "0.001", "-2.5E-7"; where none of 12 digits does (a value has 12 to 13), the value
 * rounded to 12 digits. A minus whenever the sign bit is set. */
ZV_API zv_status zv_to_text(zv_real value, char* buffer, size_t size);
/* Fixed notation with decimals decimals (above 11 taken as 11), at most 11 significant digits,
 * rounded half away from zero: "-85.31" for two. */
ZV_API zv_status zv_to_fixed_text(zv_real value, int decimals, char* buffer, size_t size);

/* Operations. Each rounds its exact result to the nearest value once, a tie away from zero;
 * on failure *result is left as it was. add and sub first cut the operand of smaller exponent to
 * 8 bits below its last significand bit, as the type does. */
ZV_API zv_status zv_add(zv_real a, zv_real b, zv_real* result);
ZV_API zv_status zv_sub(zv_real a, zv_real b, zv_real* result);
ZV_API zv_status zv_mul(zv_real a, zv_real b, zv_real* result);
ZV_API zv_status zv_div(zv_real a, zv_real b, zv_real* result);
/* Exact; never fail but for a null result. None gives a negative zero; frac keeps the sign of a
 * and gives 0 for a whole number. */
ZV_API zv_status zv_negate(zv_real a, zv_real* result);
ZV_API zv_status zv_abs(zv_real a, zv_real* result);
ZV_API zv_status zv_frac(zv_real a, zv_real* result);
/* *order is −1, 0 or 1 as a is less than, equal to or greater than b; every zero equals every
 * other. */
ZV_API zv_status zv_compare(zv_real a, zv_real b, int* order);
/* The functions of the type, each rounded once; angles in radians. */
ZV_API zv_status zv_sin(zv_real a, zv_real* result);
ZV_API zv_status zv_cos(zv_real a, zv_real* result);
ZV_API zv_status zv_ln(zv_real a, zv_real* result);
ZV_API zv_status zv_exp(zv_real a, zv_real* result);

/* The evaluation of z = ln(x²) + (cos(x°) − betta²) / ∛(betta² + x), x chosen by comparing betta
 * with c: 2·betta when they are equal, betta when betta is greater, cos(betta°)·betta when it is
 * smaller. */
typedef enum zv_outcome {
  ZV_OUTCOME_VALUE = 0,        /* z holds the result */
  ZV_OUTCOME_NO_VALUE = 1,     /* z does not exist: x is 0, or betta² + x is 0 */
  ZV_OUTCOME_OUT_OF_RANGE = 2, /* a step of the evaluation left the range */
  ZV_OUTCOME_BAD_BETTA = 3,    /* the text of betta is no number (fault says why) */
  ZV_OUTCOME_BAD_C = 4         /* the text of c is no number, betta's is one */
} zv_outcome;

typedef enum zv_branch {
  ZV_BRANCH_NONE = 0, /* betta or c could not be read */
  ZV_BRANCH_EQUAL = 1,
  ZV_BRANCH_GREATER = 2, /* betta > c */
  ZV_BRANCH_SMALLER = 3  /* betta < c */
} zv_branch;

/* The names of an outcome ("value", "no value", "out of range", "bad betta", "bad c") and of a
 * branch ("equal", "greater", "smaller"; "" for ZV_BRANCH_NONE), as zvalue-table writes the
 * branch and the bindings give both; null for a value outside the enumeration. Since 1.1. */
ZV_API const char* zv_outcome_name(zv_outcome outcome);
ZV_API const char* zv_branch_name(zv_branch branch);

/* The steps of the evaluation, in the order it computes them. */
enum {
  ZV_STEP_BETTA_RAD,
  ZV_STEP_X,
  ZV_STEP_X_RAD,
  ZV_STEP_BETTA_SQUARE,
  ZV_STEP_SUM,    /* betta² + x */
  ZV_STEP_LN_SUM, /* ln |betta² + x| */
  ZV_STEP_LN_SUM_THIRD,
  ZV_STEP_CUBE_ROOT,
  ZV_STEP_X_SQUARE,
  ZV_STEP_LN_X_SQUARE,
  ZV_STEP_COS_X_RAD,
  ZV_STEP_DIFFERENCE, /* cos(xRad) − betta² */
  ZV_STEP_QUOTIENT,
  ZV_STEP_Z,
  ZV_STEP_COUNT
};

/* The name of a step as zvalue-table --trace heads its column ("bettaRad", "lnSumThird"), or
 * null for an index outside 0 to ZV_STEP_COUNT − 1. */
ZV_API const char* zv_step_name(int index);

typedef enum zv_step_state {
  ZV_STEP_NOT_REACHED = 0, /* the evaluation ended before this step */
  ZV_STEP_HAS_VALUE = 1,
  ZV_STEP_LEFT_RANGE = 2 /* the step whose result was beyond the range */
} zv_step_state;

typedef struct zv_step {
  zv_step_state state;
  zv_real value; /* when state is ZV_STEP_HAS_VALUE, else 0 */
} zv_step;

/* The answer text as the dialogue shows it: z with two decimals, "Не существует" or
 * "Вне диапазона"; in UTF-8 up to 26 bytes, in code page 866 up to 13. */
#define ZV_ANSWER_TEXT_SIZE 32

/* Flags of the evaluation: the steps as well; the answer texts left empty, for a caller that
 * wants only the values (forming the text costs more than the evaluation). */
#define ZV_WITH_STEPS 1u
#define ZV_WITHOUT_TEXTS 2u

typedef struct zv_evaluation {
  zv_outcome outcome;
  /* For ZV_OUTCOME_BAD_BETTA and ZV_OUTCOME_BAD_C, why the number could not be read; else
   * ZV_OK. */
  zv_status fault;
  zv_branch branch;
  zv_real betta;
  zv_real c;
  int has_x; /* x was computed within the range */
  zv_real x;
  zv_real z; /* for ZV_OUTCOME_VALUE, else 0 */
  /* Both empty when betta or c could not be read, or with ZV_WITHOUT_TEXTS. */
  char text_utf8[ZV_ANSWER_TEXT_SIZE];
  char text_cp866[ZV_ANSWER_TEXT_SIZE];
  /* Filled in with ZV_WITH_STEPS, else all not reached. */
  zv_step steps[ZV_STEP_COUNT];
} zv_evaluation;

/* Evaluates z for betta in degrees and c. Fails only for a null result or unknown flags; every
 * outcome of the evaluation is ZV_OK with the outcome in *result. */
ZV_API zv_status zv_evaluate(zv_real betta, zv_real c, unsigned flags, zv_evaluation* result);
/* The same for two texts, each read as zv_from_text reads it, betta first: texts ending in 0,
 * or with their lengths. */
ZV_API zv_status zv_evaluate_text(const char* betta, const char* c, unsigned flags,
                                  zv_evaluation* result);
ZV_API zv_status zv_evaluate_text_n(const char* betta, size_t betta_length, const char* c,
                                    size_t c_length, unsigned flags, zv_evaluation* result);

/* The evaluation of count pairs of doubles at once (since 1.1, version node ZVALUE_1.1): for
 * each i below count, betta[i] and c[i] rounded as zv_from_double rounds them and evaluated as
 * zv_evaluate evaluates them, written to element i of each array that is not null: outcome[i],
 * branch[i], x[i] (x exactly, or a NaN where the evaluation left the range before x was had) and
 * z[i] (z exactly for ZV_OUTCOME_VALUE, else a NaN). A pair of which betta is a NaN or beyond the
 * range is ZV_OUTCOME_BAD_BETTA, one of which c is so (betta not) ZV_OUTCOME_BAD_C; either has
 * ZV_BRANCH_NONE and NaNs for x and z. No array may overlap another. Fails only with
 * ZV_INVALID_ARGUMENT, for a null betta or c when count is not 0, writing nothing. */
ZV_API zv_status zv_evaluate_array(const double* betta, const double* c, size_t count,
                                   zv_outcome* outcome, zv_branch* branch, double* x, double* z);

/* The table session (since 1.1, version node ZVALUE_1.1): zvalue-table's reader and rows for
 * bytes fed in pieces of any size, as zvalue-table reads its standard input. A record may span
 * pieces; the pieces change nothing of what comes out. The input and the rows are UTF-8. */
typedef enum zv_table_form {
  ZV_TABLE_TABS = 0,         /* tab-separated rows, as zvalue-table writes them */
  ZV_TABLE_CSV = 1,          /* RFC 4180 CSV, as zvalue-table --csv */
  ZV_TABLE_DECIMAL_COMMA = 2 /* CSV with semicolons and decimal commas, --decimal-comma */
} zv_table_form;

typedef struct zv_table_options {
  zv_table_form form;
  int trace; /* nonzero: every step of the evaluation too, as --trace */
  /* Betta from field betta_field and c from field c_field of each record, counted from 1 as in
   * --fields B,C (each at most 9999999); both 0 for a record of the pair alone. */
  int betta_field;
  int c_field;
  /* The input's name in messages, UTF-8, a control character shown as \xNN; null for
   * "(standard input)". */
  const char* name;
  /* The language of the messages, a tag such as "ru" or "en-GB"; null for English. A language
   * whose catalog the library lacks gives English, and this version carries none. */
  const char* language;
} zv_table_options;

/* Where a session's output goes. Each function is given the user pointer and whole texts, not
 * ended by 0: rows as zvalue-table writes them to standard output (the header and one row a
 * record, many rows in one call), messages as it writes them to standard error (one a call,
 * "zvalue-table: NAME:LINE: what: text" and a line end), and notes of what is no fault, in the
 * same form ("... : header: betta, c" for a header row passed over). A null function drops what
 * it would be given. A function may start and end other sessions, and evaluate; it must not
 * feed or end the session that calls it. */
typedef struct zv_table_sink {
  void (*rows)(void* user, const char* bytes, size_t size);
  void (*message)(void* user, const char* text, size_t size);
  void (*note)(void* user, const char* text, size_t size);
  void* user;
} zv_table_sink;

/* A session; its state is its own. */
typedef struct zv_table zv_table;

/* Starts a session with the options (null for the defaults: tab-separated, no trace, the pair
 * alone, "(standard input)", English) and the sink, which is copied. Fails with
 * ZV_INVALID_ARGUMENT for a null sink or table, an unknown form or fields out of their range,
 * leaving *table null. */
ZV_API zv_status zv_table_begin(const zv_table_options* options, const zv_table_sink* sink,
                                zv_table** table);
/* Reads the next size bytes of the input. The rows of the records they complete have gone to
 * the sink when it returns. */
ZV_API zv_status zv_table_feed(zv_table* table, const void* bytes, size_t size);
/* Ends the input (its last line without a line end, a quote still open) and the session, whose
 * object is freed: the rest of the rows, and the header alone for an input without records.
 * Gives zvalue-table's exit status for the input: 0, or 1 when a record was invalid; -1 for a
 * null table. */
ZV_API int zv_table_end(zv_table* table);

#ifdef __cplusplus
}
#endif

#endif /* ZVALUE_ZVALUE_H */
