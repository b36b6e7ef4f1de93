// Opening, scoring with and closing the engine of a statement's model, by the library's table.
#pragma once

#include <span>
#include <string>

#include "framework/model_image.h"
#include "framework/scratchpad.h"

namespace zor {

// Sets up messages and trace, then opens the engine of the algorithm code in the statement's
// header prefix with the model's UTF-16BE text. A code of another library gives its wrong-kind
// message. The kind in the scratchpad is the engine's after its open, whatever the outcome, so
// that the final call releases what a failed open left.
ReturnCode ZORModelOpen(std::span<const std::byte> modelText, const char* firstRecord,
                        ZORApply_Scratchpad& scratchpad, ZORModelType family,
                        const sqludf_dbinfo* dbinfo, const HostCall& call);

// Opens the model of an image that an import is about to store with the engine that would apply it,
// and closes it again, so that no image is stored that its engine cannot open. The engine reports
// through the current message service, and its code is mapped as a statement's open maps it. The
// model of an engine that another library holds is not opened; that library's apply opens it.
ReturnCode ZORModelOpenAndClose(const ModelImage& image, const ZORLangContext& language,
                                const HostCall& call);

// Scores one UTF-8 record with the opened engine. The result text is valid when the code is not
// negative.
ReturnCode ZORModelFetch(const char* record, ZORApply_Scratchpad& scratchpad, const HostCall& call,
                         std::string& resultText);

// Closes the engine and ends the statement's message service.
ReturnCode ZORModelClose(ZORApply_Scratchpad& scratchpad);

}  // namespace zor
