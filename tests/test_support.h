// Small helpers shared by the test files.
#ifndef KQ_TEST_SUPPORT_H
#define KQ_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <locale>
#include <string>

#include "KQ_XMLParser.h"

inline bool IsAllZero(const SYSTEMTIME& st) {
    return st.wYear == 0 && st.wMonth == 0 && st.wDayOfWeek == 0 && st.wDay == 0 && st.wHour == 0 && st.wMinute == 0 &&
           st.wSecond == 0 && st.wMilliseconds == 0;
}

// A date/time with every field non-zero, so a form that kept any of it shows.
inline SYSTEMTIME SomeTime() {
    SYSTEMTIME st = {2024, 5, 3, 15, 12, 30, 45, 500};
    return st;
}

// A sample value of each typed form, in interface order, for the tables that
// run one operation in every form, and the text each is stored as. The text
// outgrows a short string's inline buffer, so copying it needs the heap; the
// numbers are their forms' longest texts, and the double loses digits.
const std::string kSampleText = "a value text long enough for the heap";
const int kSampleInt = -2147483647 - 1;
const char* const kSampleIntText = "-2147483648";
const unsigned int kSampleDword = 4294967295u;
const char* const kSampleDwordText = "4294967295";
const float kSampleFloat = 1.5f;
const char* const kSampleFloatText = "1.5";
const double kSampleDouble = 1234567.0;
const char* const kSampleDoubleText = "1.23457e+06";
const unsigned long long kSampleUlonglong = 18446744073709551615ull;
const char* const kSampleUlonglongText = "18446744073709551615";
const SYSTEMTIME kSampleTime = SomeTime();

// The element and its subtree as printed XML text. The output text starts
// non-empty, so a print that appended instead of replacing would show.
inline std::string Doc(KQ::iXmlElement* pElement) {
    std::string strXml = "stale";
    EXPECT_EQ(pElement->GetElementDoc(strXml), 1);
    return strXml;
}

// A path in the test framework's temporary folder, distinct per process. A
// test that makes a file there owns it through a TempFile or a ScratchFolder
// (file_support.h), which remove it however the test ends.
inline std::string TempPath(const std::string& strName) {
    return ::testing::TempDir() + "kq_" + std::to_string(getpid()) + "_" + strName;
}

// The name of one temporary file, removed when its owner ends.
class TempFile {
public:
    explicit TempFile(const std::string& strName) : m_strPath(TempPath(strName)) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { std::remove(m_strPath.c_str()); }

    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

// Runs body to its end on a thread with the given stack size, so that any
// recursion per tree level would overflow it.
inline void OnSmallStack(std::size_t nStackBytes, std::function<void()> body) {
    struct Trampoline {
        static void* Run(void* pBody) {
            (*static_cast<std::function<void()>*>(pBody))();
            return nullptr;
        }
    };
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, nStackBytes), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, &Trampoline::Run, &body), 0);
    pthread_attr_destroy(&attr);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// Sets the global locale for one scope.
class GlobalLocale {
public:
    explicit GlobalLocale(const std::locale& locale) : m_previous(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(m_previous); }

private:
    std::locale m_previous;
};

#endif
