// A host with a SYSTEMTIME of its own, declared as Windows declares it, that
// has the library's header use it: the header declares none, checks the
// host's layout, and the element operations take and give the host's record.
// Built with KQ_TEST_WRONG_LAYOUT, a record of another layout, it must not
// compile.
#include <cstdio>
#include <string>

typedef unsigned short WORD;
#if defined(KQ_TEST_WRONG_LAYOUT)
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDay;
    WORD wDayOfWeek;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;
#else
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;
#endif

#define KQ_XMLPARSER_HOST_SYSTEMTIME
#include "KQ_XMLParser.h"

namespace {

int g_nFailures = 0;

void Check(bool bOk, const char* pWhat) {
    if (!bOk) {
        std::fprintf(stderr, "FAILED: %s\n", pWhat);
        ++g_nFailures;
    }
}

bool IsAllZero(const SYSTEMTIME& st) {
    return st.wYear == 0 && st.wMonth == 0 && st.wDayOfWeek == 0 && st.wDay == 0 && st.wHour == 0 && st.wMinute == 0 &&
           st.wSecond == 0 && st.wMilliseconds == 0;
}

}  // namespace

int main() {
    SYSTEMTIME now = {2027, 1, 0, 3, 5, 10, 0, 0};
    const PSYSTEMTIME pNow = &now;
    KQ::KQ_GXMLParser parser;
    KQ::iXmlElement* root = parser.GetCreateRootElement("log");
    KQ::iXmlElement* entry = root->AddChildElement("entry", *pNow);
    Check(entry->GetElementString().empty(), "a SYSTEMTIME child stores the empty text");
    Check(root->AddAttribute("at", now) == 1 && root->GetAttributeString("at").empty(), "AddAttribute of a SYSTEMTIME");
    entry->SetElementValue(std::string("kept"));
    Check(entry->SetElementValue(now) == 1 && entry->GetElementString() == "kept", "SetElementValue keeps the text");
    const SYSTEMTIME read = entry->GetElementTIME();
    Check(IsAllZero(read), "GetElementTIME gives all fields 0");
    Check(IsAllZero(root->GetChildElementTIME("entry")), "GetChildElementTIME gives all fields 0");
    if (g_nFailures == 0) {
        std::puts("host SYSTEMTIME ok");
    }
    return g_nFailures == 0 ? 0 : 1;
}
