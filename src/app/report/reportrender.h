#pragma once

// Lays a filled report out on a printer's pages and paints it (printer, preview or PDF).

#include "reporttemplate.h"

#include <functional>

class QPrinter;

// Paper size and margins of the report, set before a print dialog so that the user sees them.
void ApplyPageSetup(const ReportDocument& doc, QPrinter& printer);

// What would keep the document from being painted whole (an image that cannot be read); empty
// when it can be painted.
QString ReportResourceError(const ReportDocument& doc);

// Paints every page; `onPage` hears each page number (from 1) before that page is painted.
// Returns the number of pages, or 0 when the printer could not be started.
int RenderReport(const ReportDocument& doc, QPrinter& printer,
                 const std::function<void(int)>& onPage = {});
