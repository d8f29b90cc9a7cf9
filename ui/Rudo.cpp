// The program: the application object starts, creates the main window and runs until it is closed.
#include "platform/app/TApplication.h"
#include "ui/Qorpas.h"
#include "ui/RudoIcon.h"

int main(int /*argc*/, char** argv) {
  Application.Initialize(argv[0]);
  Application.SetIcon(RudoIconPixels(), RudoIconSize());
  Application.CreateForm(Form1);
  Application.Run();
  return 0;
}
