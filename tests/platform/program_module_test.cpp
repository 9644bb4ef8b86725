/*
 * Looks up three modules with their entry points through programModuleEntry and expects a pointer
 * for each, then checks that an unknown module and an unknown entry both give null.
 */
#include "platform/program_module.h"

#include "platform/pdf/pdf_page_reader.h"
#include "platform/speech/speech_engine.h"
#include "platform/system/print_job.h"

#include <gtest/gtest.h>

namespace veltaro {
namespace {

TEST(ProgramModuleTest, EachModuleIsFoundWithItsEntryPoint)
{
    const std::pair<const char*, const char*> entries[] = {
        {pdf::pdfReaderModuleName, pdf::openPdfPagesSymbol},
        {printModuleName, openPrintJobEntry},
        {speechModuleName, createSpeechEngineEntry},
    };
    for (const auto& [module, entry] : entries)
        EXPECT_NE(programModuleEntry(module, entry), nullptr) << module;
}

TEST(ProgramModuleTest, MissingModuleOrEntryAnswersNull)
{
    EXPECT_EQ(programModuleEntry("veltaro_no_such_module", "anything"), nullptr);
    // The test above finds this module, so null here is down to the entry name.
    EXPECT_EQ(programModuleEntry(printModuleName, "veltaroNoSuchEntry"), nullptr);
}

} // namespace
} // namespace veltaro
