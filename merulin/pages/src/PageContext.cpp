/*
 * Builds a page context from the application: frame and program folder are read once, country and
 * catalogue at each call, so app must outlive the context.
 */
#include "pages/PageContext.h"

#include "app/CVokApp.h"
#include "app/CVokDoc.h"

namespace merulin {

PageContext PageContext::FromApp(CVokApp& app, CVokDoc& document) {
  PageContext context;
  context.document = &document;
  context.frame = app.MainFrame();
  context.country = [&app] { return app.GetSimCountry(true); };
  context.catalogue = [&app] { return app.GetZelConfigManager(); };
  context.programFolder = app.GetProgramFolder();
  return context;
}

}  // namespace merulin
