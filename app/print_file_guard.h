// The guard over the file a printout to a PDF file is about to write. The viewer never writes
// over what it reads: a file it holds open (the table, its memo, an index, the table's group
// file) is refused however it is named (a link, another spelling of the path), since files are
// compared as the system knows them, by device and inode. A file that reads as a table or an
// index, though the viewer does not show it, is written over only after the user says so to a
// question of its own; the file dialog's "already exists. Replace?" is not enough for it.
#pragma once

#include "app/platform/windowing.h"

// What a file is, as far as the guard cares.
enum class PrintTarget {
  freeName,   // no file of that name, or one that holds no data
  heldOpen,   // a file the viewer reads now
  table,      // reads as a dBase table
  index,      // reads as a Clipper index
};
PrintTarget classifyPrintTarget(const char* fileName);

// The check the layer asks before a PDF printout writes its file: tells the user and answers
// FALSE for a file the viewer reads, asks before writing over a table or an index (No is the
// default answer), and answers TRUE otherwise.
BOOL printFileAllowed(const char* fileName);
