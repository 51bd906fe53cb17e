#ifndef PATHEDIT_REPORTEXISTING_H
#define PATHEDIT_REPORTEXISTING_H

// The notice that pathname is in PATH already, on standard output.
void reportExisting(const char* pathname);

#endif
