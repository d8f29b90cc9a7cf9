// The application object's naming and error reporting.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/app/TApplication.h"
#include "platform/app/TForm.h"
#include "platform/base/Exceptions.h"
#include "platform/drawing/TextRenderer.h"

namespace {

// Checks the title made from a program's path and the text shown for an exception, with an
// ErrorSink installed before CreateForm so that it receives the error FailingForm throws from
// OnCreate.
TEST(ApplicationTest, TitleComesFromTheProgramsFileName) {
  struct Case {
    const char* argv0;
    const char* title;
  };
  for (const Case c :
       {Case{"rudo", "Rudo"}, Case{"./build/rudo", "Rudo"}, Case{"/usr/games/RUDO.EXE", "Rudo"},
        Case{"C:\\Games\\rUdO.exe", "Rudo"}, Case{"", ""}}) {
    EXPECT_EQ(TitleFromProgramPath(c.argv0), c.title) << c.argv0;
  }
}

struct FailingForm : TForm {
  FailingForm() : TForm(TextRenderer::Shared()) {
    OnCreate = [](TObject*) { throw EFOpenError("qor0.bmp"); };
  }
};

TEST(ApplicationTest, AnErrorLeavingOnCreateIsShownWithAPeriodAndTheFormStillExists) {
  TApplication app;
  app.Title = "Rudo";
  std::vector<std::pair<std::string, std::string>> shown;
  app.ErrorSink = [&](const std::string& caption, const std::string& message) {
    shown.emplace_back(caption, message);
  };
  FailingForm* form = nullptr;
  app.CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(app.MainForm(), form);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, "Rudo");
  // The message gains its period on the way to the sink; one that already ends with a period gets
  // no second.
  EXPECT_EQ(shown[0].second, "Cannot open file qor0.bmp.");
  app.ShowException(std::runtime_error("Already ends."));
  EXPECT_EQ(shown.back().second, "Already ends.");
}

}  // namespace
