#pragma once

#include <QString>

namespace kovira::web {

// The maker's and outside web addresses, section [Web] of the workstation's kovira.ini
// (read with IniFile; a missing file or key leaves the address empty, and a command whose
// address is empty stays disabled):
//
//   [Web]  MakerSite=https://…          the maker's web site
//          UpdateServer=https://…/      the maker's update server; its "files/" folder holds
//                                       the update documents
//          SupportPage=https://…        the remote-support page (a page, never a program)
//          TrainingVideos=https://…     the training-video page
//          InsuranceFunds=https://…     the insurance-funds page of the association
//          BannerServer=https://…       the banner server; the feed is /files/KoviraBanners_GR.txt
//          CaFile=                      PEM file of the authorities trusted for the banner and update
//                                       servers; empty: the system's
struct WebSettings {
    QString makerSite;
    QString updateServer;
    QString supportPage;
    QString trainingVideos;
    QString insuranceFunds;
    QString bannerServer;
    QString caFile;

    // The folder of update documents: the update server's "files/" (empty without a server).
    QString updateDocuments() const;

    static WebSettings load(); // kovira.ini of the workstation folder
    static WebSettings loadFile(const QString &path);
};

} // namespace kovira::web
