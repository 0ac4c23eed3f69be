// Zu_XmlBin: the binary XML form of Zu_XmlDoc and Zu_XmlNode. Not yet readable or writable:
// every member reports that it did nothing.
#include "object/Zu_XmlDoc.h"

int Zu_XmlDoc::SaveBin(Zu_Buffer& out)
{
    out.Set(nullptr, 0);
    return 0;
}

int Zu_XmlDoc::LoadBin(const unsigned char*, int) { return 0; }

int Zu_XmlNode::MakeBinHeader(Zu_XStrHashArrayBase&, const xmlNode*) const { return 0; }

int Zu_XmlNode::SaveBin(Zu_Buffer& out, const Zu_XStrHashArrayBase&, const xmlNode*) { return out.GetLength(); }

int Zu_XmlNode::LoadBin(const unsigned char*, int, const Zu_XStrHashArrayBase&, xmlNode*) { return 0; }
