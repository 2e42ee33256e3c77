/*
 * Holds the German help text and turns the argument list, in one pass from left to right, into the
 * registry key and the help request.
 */
#include "vigilo/core/CCommandLine.h"

namespace vigilo {

const char* CCommandLine::Usage() {
  return "Vigilo, der Log-Monitor: zeigt die Meldungen eines Programms der Suite.\n"
         "\n"
         "Aufruf: Vigilo [-i <Schlüssel>]\n"
         "  -i <Schlüssel>  der Registrierschlüssel (unter HKEY_CURRENT_USER\\Software),\n"
         "                  unter dem das Programm protokolliert; ohne -i \"HALVEMARK\\Xq\".\n"
         "  --help          zeigt diesen Text.\n"
         "\n"
         "Die Programme senden ihre Meldungen an das Fenster, dessen Name unter\n"
         "<Schlüssel>\\Monitoring als \"WindowName\" steht. Ist dort keiner gesetzt,\n"
         "trägt Vigilo seinen eigenen ein (\"Vigilo <Schlüssel>\"); ein Programm, das\n"
         "danach startet, sendet ihm seine Meldungen.\n"
         "\n"
         "Merulins Meldungen vom Start an (Vigilo zuerst starten, dann Merulin):\n"
         "  Vigilo -i 'Halvemark\\Merulin'\n"
         "Auch die Meldungen des Datenmodell-Servers, den Merulin lädt, erscheinen\n"
         "dort, solange unter Draftlex\\Draftlex\\Monitoring kein eigener\n"
         "\"WindowName\" steht.\n";
}

CCommandLine::CCommandLine(const std::vector<std::string>& args) {
  bool keyFollows = false;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "/?") help_ = true;
    // A lone "-" or "/" is a plain argument, so after "-i" it becomes the key.
    const bool flag = arg.size() > 1 && (arg[0] == '-' || arg[0] == '/');
    if (flag) {
      // Any flag in between cancels a waiting "i": with "-i -x A" the key stays the default.
      keyFollows = arg.substr(1) == "i";
      continue;
    }
    // An empty argument after "-i" leaves the key as it was, yet still uses up the flag.
    if (keyFollows && !arg.empty()) key_ = arg;
    keyFollows = false;
  }
}

}  // namespace vigilo
