// riviro_zurovaro_zeriro: the desktop host. Everything happens in the window; the process ends
// when it closes.
#include "documents/documents.hpp"
#include "main/shell.hpp"

int main() { return riviro::demarrerApplication(riviro::tableDocuments()); }
