#include "NumberText.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

template <class T>
std::string NumberToText(const T& Value) {
    return boost::str(boost::format("%1%") % Value);
}

template <class T>
T TextToNumber(const std::string& strText) {
    try {
        return boost::lexical_cast<T>(strText);
    } catch (const boost::bad_lexical_cast&) {
        return T(0);
    }
}

#define ZR_INSTANTIATE(Type)                              \
    template std::string NumberToText<Type>(const Type&); \
    template Type TextToNumber<Type>(const std::string&);
ZR_INSTANTIATE(int)
ZR_INSTANTIATE(unsigned int)
ZR_INSTANTIATE(float)
ZR_INSTANTIATE(double)
ZR_INSTANTIATE(unsigned long long)
#undef ZR_INSTANTIATE
