#pragma once
/* The C interface of the spreadsheet plugin (libquorvan-calc.so).

   The plugin drives a hidden LibreOffice Calc over UNO. It is loaded at run
   time, so the program starts and works without LibreOffice installed; only
   the export needs it. One session is one office process with its own
   throwaway user profile:

     create -> start -> open | new -> select_sheet -> set_* / border_* ...
            -> save | save_as -> close_document -> quit -> destroy

   or, to read a workbook of any kind:

     create -> start -> open_readonly -> read_sheet -> close_document -> quit -> destroy

   A session may also be kept for several documents (open ... close_document,
   again and again), with ping telling whether the office still answers, and
   end taking it down at once from any thread.

   Rows and columns are 1-based (A1 is row 1, column 1). Texts are UTF-8.
   Every function but create/destroy/error/api_version returns QC_OK or one of
   the QC_ERR_* codes; quorvan_calc_error() then tells what failed. Each call
   to the office is bounded by the timeout given to start: when it runs out,
   the office process is killed and the call fails. destroy always ends the
   office process (terminate, else kill) and removes the profile. */

#ifdef __cplusplus
extern "C" {
#endif

#define QUORVAN_CALC_API_VERSION 3

enum {
    QC_OK = 0,
    QC_ERR_RUNTIME = 1, /* the UNO runtime could not be brought up */
    QC_ERR_OFFICE = 2,  /* the office could not be started or reached */
    QC_ERR_CALL = 3,    /* the office refused a call (missing or unreadable file, ...) */
    QC_ERR_STATE = 4    /* no office / no document / no sheet yet */
};

/* Content kinds returned by quorvan_calc_cell. */
enum { QC_CELL_EMPTY = 0, QC_CELL_VALUE = 1, QC_CELL_TEXT = 2, QC_CELL_FORMULA = 3 };

typedef struct QuorvanCalc QuorvanCalc;

int quorvan_calc_api_version(void);
QuorvanCalc* quorvan_calc_create(void);
void quorvan_calc_destroy(QuorvanCalc* calc);
const char* quorvan_calc_error(const QuorvanCalc* calc);

/* soffice: the office's start script; NULL or "" for the default
   (/usr/lib/libreoffice/program/soffice). timeoutMs bounds the start and each later call. */
int quorvan_calc_start(QuorvanCalc* calc, const char* soffice, int timeoutMs);

/* Opens an existing workbook hidden, as "MS Excel 97" (a damaged file fails). */
int quorvan_calc_open(QuorvanCalc* calc, const char* path);
/* Opens any spreadsheet file hidden and read-only, its type detected from its
   content (.xls, .xlsx, .ods, ...); macros never run. */
int quorvan_calc_open_readonly(QuorvanCalc* calc, const char* path);
/* A new, empty spreadsheet document. */
int quorvan_calc_new(QuorvanCalc* calc);
int quorvan_calc_select_sheet(QuorvanCalc* calc, int index);

/* Texts, never formulas: "007" stays the text 007. */
int quorvan_calc_set_text(QuorvanCalc* calc, int row, int col, const char* text);
/* A rows x cols block from (row, col), texts in row-major order, in one call. */
int quorvan_calc_set_texts(QuorvanCalc* calc, int row, int col, int rows, int cols, const char* const* texts);
/* A thin black line around the range (not between its cells). */
int quorvan_calc_border_around(QuorvanCalc* calc, int row1, int col1, int row2, int col2);
/* Thin black lines around and between all cells of the range. */
int quorvan_calc_border_grid(QuorvanCalc* calc, int row1, int col1, int row2, int col2);
int quorvan_calc_set_bold(QuorvanCalc* calc, int row1, int col1, int row2, int col2);
/* Width in 1/100 mm. */
int quorvan_calc_set_column_width(QuorvanCalc* calc, int col, int width);

/* Stores the document where it came from, in its own format. */
int quorvan_calc_save(QuorvanCalc* calc);
/* Stores the document as "MS Excel 97" under path. */
int quorvan_calc_save_as(QuorvanCalc* calc, const char* path);
int quorvan_calc_close_document(QuorvanCalc* calc);
/* Terminates the office and waits for its process. */
int quorvan_calc_quit(QuorvanCalc* calc);

/* QC_OK when the office runs and answers within timeoutMs; otherwise it is
   ended (killed when it hangs) and QC_ERR_OFFICE is returned. */
int quorvan_calc_ping(QuorvanCalc* calc, int timeoutMs);
/* Ends the office now and removes its profile; callable from any thread, also
   while another call (or start) runs, which then fails. It asks the office to
   terminate (over UNO when the session is idle, else SIGTERM), kills its
   process group when it still runs after graceMs and waits until the group is
   gone. Every later start fails. */
int quorvan_calc_end(QuorvanCalc* calc, int graceMs);

/* Reading back. quorvan_calc_cell returns the content kind (or -1) and copies the
   cell's text, NUL-terminated, into buf. */
int quorvan_calc_cell(QuorvanCalc* calc, int row, int col, char* buf, int size);
/* Line width (1/100 mm, 0 = no line) and colour (0xRRGGBB) of the top, bottom,
   left and right border of one cell. */
int quorvan_calc_cell_borders(QuorvanCalc* calc, int row, int col, int widths[4], int colors[4]);
/* 1 bold, 0 not, -1 on failure. */
int quorvan_calc_cell_bold(QuorvanCalc* calc, int row, int col);
/* The last row and column that hold anything (content or attributes). */
int quorvan_calc_used_area(QuorvanCalc* calc, int* lastRow, int* lastCol);

/* The used area of sheet index (1-based) from A1 to its last row and column, read
   in one call: *rows x *cols cell texts in row-major order, each NUL-terminated,
   one after the other in *texts, which the caller frees with quorvan_calc_free.
   A number comes as the shortest decimal text that reads back as the same value
   (1001, 0.5), a text as it stands, an empty cell as empty text. Does not change
   the selected sheet. */
int quorvan_calc_read_sheet(QuorvanCalc* calc, int index, int* rows, int* cols, char** texts);
void quorvan_calc_free(void* block);

#ifdef __cplusplus
}
#endif
