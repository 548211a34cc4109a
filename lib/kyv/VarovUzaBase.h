#pragma once
// Reads the identifier file VarovUZA.ID: a protected container (compressed inside) or plain line
// XML with the sections FILE_INFO, KYV_ID_LIST and KYV_ERROR_LIST.
#include "DynamicList.h"
#include "Protector.h"
#include "VarovUzaValue.h"
#include "XMLFile.h"

#include <string>

using TVarovUzaValueList = TDynamicList<TVarovUzaValue>;
using TVarovUzaErrorList = TDynamicList<TVarovUzaError>;

class TVarovUzaBase {
public:
    TVarovUzaBase();
    ~TVarovUzaBase();
    TVarovUzaBase(const TVarovUzaBase&) = delete;
    TVarovUzaBase& operator=(const TVarovUzaBase&) = delete;

    // True when the file is missing (nothing changes) or was read completely; false when reading
    // failed part-way, keeping what was read before the failure.
    bool bLoadFile(const std::string& path);
    // Rebuild Values / Errors from their section; false when the section is missing or a
    // definition fails.
    bool bReadValueList(TXMLNode* node);
    bool bReadValue(TXMLNode* node);
    bool bReadErrorList(TXMLNode* node);

    TXMLFile Document;
    TProtector Protector;
    // Definitions in file order, each under its identifier text.
    TVarovUzaValueList Values;
    TVarovUzaErrorList Errors;
    TVarovUzaFileInfo FileInfo;

private:
    void ReadDocument(const std::string& path);
};
