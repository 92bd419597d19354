// What the user is told about damaged document files: a page read without some of its objects,
// and a file named *.DTP that is no readable document, from which the intact pages can be
// recovered into a new document.
#pragma once

#include <string>

#include "document/file_format.h"
#include "shell/file_classification.h"

// "Weggelassen: ..." — the objects, links and guide lines a page read lost, in German.
std::string DescribePageOmissions(const PageReadReport& report);

// Installs the reporters that tell the user (a message box) or the batch caller (standard
// error) about pages read in part.
void InstallPartlyReadReporter();
void InstallPartlyReadReporterOnStderr();
// A file that ends like a document but whose tail or index cannot be read, or a file named
// *.DTP (any case) that is not a document, is not opened as plain text: the user is told, and
// when intact page sections can be found they are offered as a new, unnamed document whose
// save proposes the original's name (the file dialog asks before replacing it). The file itself
// is never written. Returns the new document's frame, or 0 when nothing was opened (`path`
// then holds the empty string, as after any failed opening).
bool IsUnreadableDocument(FileKind kind, bool infoRead, const std::string& file);
HWND OpenDamagedDocument(char* path, const std::string& file);
// The name the save dialog proposes for a document (empty: the usual "*.DTP").
std::string ProposedSaveName(HWND view);
// Called when the document of `view` gets a path of its own or its window goes.
void ForgetProposedSaveName(HWND view);

// Whether a batch run has reported a page it could not read completely (its exit status is 1).
void NoteBatchReadIncomplete();
bool BatchReadWasIncomplete();
