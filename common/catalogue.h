// The user's language: a message catalogue, read once at start, that
// supplies texts in place of the built-in ones.
//
// LANG in the program's own environment (the copy DOS gave it) names the
// language; its first two letters, upper-cased, are LL. The catalogue is
// the file NAME.LL (KALVEX.EN), looked for in the folder that NLSPATH names
// and then in the folder the program was started from; the first that can
// be read, is not empty and holds at most kCatalogueLimit bytes is the one.
// It is plain text, a line per text, "set.number:text", where \n, \t and
// \\ stand for a line feed, a tab and a backslash (any other backslash
// stands for itself). A line ends at any control character but the tab
// (LF, CR, 00h, 1Ah, ...). A line that is not "set.number:" with a number
// the program knows, a "#" comment among them, is passed over; the texts
// it does not supply stay built in. The bytes are read as they are: no
// code page, no double-byte character is known to the reader.
//
// A program numbers the lines of its texts: each text that a catalogue may
// supply is a set, each of its lines a number from 1, and every line has a
// slot of its own, and each set one slot more, which no line fills: the
// writer looks there for the empty rest behind a text's last line feed.
// `sets` lists the first slot of each set and, last, the end: line k of set
// s (both from 1) is slot sets[s - 1] + k - 1, for k below
// sets[s] - sets[s - 1]. Slot 0 is no slot.
#ifndef COMMON_CATALOGUE_H
#define COMMON_CATALOGUE_H

#include <stdint.h>

// Slots of the larger program, slot 0 and one more, the last, where the
// lines passed over land.
const uint8_t kCatalogueSlots = 40;
// The largest catalogue a program reads, in bytes; it keeps the file's
// bytes in its heap for the rest of the run.
const uint16_t kCatalogueLimit = 4096;

// Looks for the catalogue of program (its name without extension: "QORIN")
// and takes its texts, before anything else of the run. Without LANG, or
// with a LANG that does not begin with two letters, it reads nothing but
// the program's own environment and asks DOS for nothing.
void loadCatalogue(const char* program, const uint8_t* sets, uint8_t setCount);

// Takes the texts of the catalogue in bytes[0, n), n at most
// kCatalogueLimit; bytes[n] must be writable. The texts are kept in place,
// in bytes, which must outlive their use.
void takeCatalogueLines(char* bytes, uint16_t n, const uint8_t* sets, uint8_t setCount);

// The text the catalogue holds for slot, or null: the built-in one.
const char* catalogueText(uint8_t slot);

// Back to the built-in texts, the catalogue's memory given back. A program
// keeps its catalogue until it ends; tests and fuzz targets run many.
void releaseCatalogue();

#endif
