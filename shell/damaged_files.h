// What the user is told about damaged document files: a page read without some of its objects,
// and a file named *.DTP that is no readable document, from which the intact pages can be
// recovered into a new document.
#pragma once

#include <string>

#include "document/file_format.h"

// "Weggelassen: ..." — the objects, links and guide lines a page read lost, in German.
std::string DescribePageOmissions(const PageReadReport& report);

// Installs the reporters that tell the user (a message box) or the batch caller (standard
// error) about pages read in part.
void InstallPartlyReadReporter();
void InstallPartlyReadReporterOnStderr();
// Whether a batch run has reported a page it could not read completely (its exit status is 1).
void NoteBatchReadIncomplete();
bool BatchReadWasIncomplete();
