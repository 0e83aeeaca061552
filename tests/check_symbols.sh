#!/usr/bin/env bash
# Checks the built shared library: its file name, its SONAME, and that its
# dynamic symbol table defines the facade's members, all of them and nothing
# else.
# Usage: check_symbols.sh <library file> <version> [nm] [readelf]
set -euo pipefail
library=$1
version=$2
nm=${3:-nm}
readelf=${4:-readelf}
status=0

if [ "$(basename "$library")" != "libKQ_XMLParser.so.$version" ]; then
    echo "library file is $(basename "$library"), expected libKQ_XMLParser.so.$version"
    status=1
fi

soname=$("$readelf" -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\].*/\1/p')
if [ "$soname" != "libKQ_XMLParser.so.${version%%.*}" ]; then
    echo "SONAME is '$soname', expected libKQ_XMLParser.so.${version%%.*}"
    status=1
fi

text='std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >'
expected=(
    "KQ::KQ_GXMLParser::KQ_GXMLParser()"
    "KQ::KQ_GXMLParser::~KQ_GXMLParser()"
    "KQ::KQ_GXMLParser::Parser($text const&)"
    "KQ::KQ_GXMLParser::GetXml($text&)"
    "KQ::KQ_GXMLParser::GetXml[abi:cxx11]()"
    "KQ::KQ_GXMLParser::LoadFromFile($text const&)"
    "KQ::KQ_GXMLParser::SaveToFile($text const&)"
    "KQ::KQ_GXMLParser::GetRootElement()"
    "KQ::KQ_GXMLParser::GetCreateRootElement($text const&)"
    # Added in 1.1.0.
    "KQ::KQ_GXMLParser::GetErrorCode() const"
    "KQ::KQ_GXMLParser::GetErrorSystemCode() const"
    "KQ::KQ_GXMLParser::GetErrorLine() const"
    "KQ::KQ_GXMLParser::GetErrorColumn() const"
    "KQ::KQ_GXMLParser::GetErrorOffset() const"
    "KQ::KQ_GXMLParser::GetErrorStartLine() const"
    "KQ::KQ_GXMLParser::GetErrorMessage[abi:cxx11]() const"
    # Added in 1.2.0.
    "KQ::KQ_GXMLParser::GetElementLine(KQ::iXmlElement const*) const"
    "KQ::KQ_GXMLParser::GetElementColumn(KQ::iXmlElement const*) const"
    "KQ::KQ_GXMLParser::GetElementOffset(KQ::iXmlElement const*) const"
    "KQ::KQ_GXMLParser::GetElementFileName[abi:cxx11](KQ::iXmlElement const*) const"
    "KQ::KQ_GXMLParser::ConvertText($text const&, int&)"
    "KQ::KQ_GXMLParser::ConvertText($text const&, unsigned int&)"
    "KQ::KQ_GXMLParser::ConvertText($text const&, float&)"
    "KQ::KQ_GXMLParser::ConvertText($text const&, double&)"
    "KQ::KQ_GXMLParser::ConvertText($text const&, unsigned long long&)"
    # Added in 1.3.0.
    "KQ::KQ_GXMLParser::GetParentElement(KQ::iXmlElement const*)"
    "KQ::KQ_GXMLParser::GetFirstChildElement(KQ::iXmlElement const*)"
    "KQ::KQ_GXMLParser::GetLastChildElement(KQ::iXmlElement const*)"
    "KQ::KQ_GXMLParser::GetNextSiblingElement(KQ::iXmlElement const*)"
    "KQ::KQ_GXMLParser::GetPreviousSiblingElement(KQ::iXmlElement const*)"
    "KQ::KQ_GXMLParser::GetChildElementCount(KQ::iXmlElement const*) const"
    "KQ::KQ_GXMLParser::GetAttributeCount(KQ::iXmlElement const*) const"
    "KQ::KQ_GXMLParser::GetAttributeName[abi:cxx11](KQ::iXmlElement const*, int) const"
    "KQ::KQ_GXMLParser::GetAttributeValue[abi:cxx11](KQ::iXmlElement const*, int) const"
    "KQ::KQ_GXMLParser::FindElementByPath($text const&)"
    "KQ::KQ_GXMLParser::FindElementByPath($text const&, KQ::iXmlElement const*)"
    "KQ::KQ_GXMLParser::FindElementsByPath($text const&, std::vector<KQ::iXmlElement*, std::allocator<KQ::iXmlElement*> >&)"
    "KQ::KQ_GXMLParser::FindElementsByPath($text const&, std::vector<KQ::iXmlElement*, std::allocator<KQ::iXmlElement*> >&, KQ::iXmlElement const*)"
    "KQ::KQ_GXMLParser::CheckPath($text const&, $text&)"
)

# Symbol names start after the address and the type letter.
defined=$("$nm" -D --defined-only -C "$library" | sed -E 's/^[0-9a-fA-F]* *[A-Za-z] //' | sort -u)

while IFS= read -r symbol; do
    [ -n "$symbol" ] || continue
    found=0
    for name in "${expected[@]}"; do
        [ "$symbol" = "$name" ] && found=1 && break
    done
    if [ $found -eq 0 ]; then
        echo "exported but not a facade member: $symbol"
        status=1
    fi
done <<<"$defined"

for name in "${expected[@]}"; do
    if ! grep -qxF -- "$name" <<<"$defined"; then
        echo "facade member not exported: $name"
        status=1
    fi
done

[ $status -eq 0 ] && echo "library exports exactly the ${#expected[@]} facade members"
exit $status
