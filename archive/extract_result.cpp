/*
 * Maps each status to a fixed word; a value outside the enumeration falls past the switch and
 * reads "failed".
 */
#include "archive/extract_result.h"

const char* StatusName(tcExtractStatus status) {
    switch (status) {
    case tcExtractStatus::Extracted: return "extracted";
    case tcExtractStatus::MissingPaths: return "missing-paths";
    case tcExtractStatus::Failed: return "failed";
    case tcExtractStatus::Damaged: return "damaged";
    }
    return "failed";
}
