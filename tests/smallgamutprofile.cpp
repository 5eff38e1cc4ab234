// SPDX-License-Identifier: GPL-3.0-or-later
#include "smallgamutprofile.h"

#include <QFile>

#include <lcms2.h>

#include <algorithm>
#include <cmath>

namespace quillon::test {

namespace {

// --- A printer with a small gamut, described in tables ----------------------
//
// A measured printer's profile is tables, with a perceptual table unlike
// its colorimetric one; Debian ships none for RGB printers, so the test
// makes one. The printer's colours are sRGB's pulled 45 % of the way to
// grey: its colorimetric table clips what it cannot print, its perceptual
// table brings chroma above 20 in (C' = 20 + (C - 20) x 0.45) and leaves
// weaker colours exactly as they are.

constexpr double Reach = 0.55; // how far from grey the printer's colours go, of sRGB's

struct Lcms {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    cmsHTRANSFORM fromLab = cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL,
                                               INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    ~Lcms() {
        cmsDeleteTransform(toLab);
        cmsDeleteTransform(fromLab);
        cmsCloseProfile(srgb);
        cmsCloseProfile(lab);
    }
};

double grey(const double* rgb) {
    return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
}

int deviceToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const auto* lcms = static_cast<Lcms*>(cargo);
    double device[3] = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0};
    const double y = grey(device);
    double s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = y + Reach * (device[i] - y);
    cmsCIELab lab;
    cmsDoTransform(lcms->toLab, s, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

template <bool Perceptual> int labToDevice(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const auto* lcms = static_cast<Lcms*>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    if (Perceptual) {
        const double c = std::hypot(lab.a, lab.b);
        if (c > 20) {
            const double k = (20 + (c - 20) * 0.45) / c;
            lab.a *= k;
            lab.b *= k;
        }
    }
    double s[3];
    cmsDoTransform(lcms->fromLab, &lab, s, 1);
    const double y = grey(s);
    for (int i = 0; i < 3; ++i)
        out[i] = cmsUInt16Number(std::lround(std::clamp(y + (s[i] - y) / Reach, 0.0, 1.0) * 65535));
    return 1;
}

cmsPipeline* table(cmsSAMPLER16 sampler, Lcms& lcms) {
    cmsPipeline* p = cmsPipelineAlloc(nullptr, 3, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 33, 3, 3, nullptr);
    cmsStageSampleCLut16bit(clut, sampler, &lcms, 0);
    cmsPipelineInsertStage(p, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsPipelineInsertStage(p, cmsAT_END, clut);
    cmsPipelineInsertStage(p, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    return p;
}

} // namespace

bool writeSmallGamutPrinter(const QString& path) {
    Lcms lcms;
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(h, 4.3);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigLabData);
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", "Impressora de teste, gama pequena");
    cmsWriteTag(h, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* toLab = table(deviceToLab, lcms);
    cmsPipeline* relative = table(labToDevice<false>, lcms);
    cmsPipeline* perceptual = table(labToDevice<true>, lcms);
    bool ok = cmsWriteTag(h, cmsSigAToB0Tag, toLab) && cmsWriteTag(h, cmsSigAToB1Tag, toLab) &&
              cmsWriteTag(h, cmsSigBToA0Tag, perceptual) && cmsWriteTag(h, cmsSigBToA1Tag, relative);
    ok = ok && cmsSaveProfileToFile(h, QFile::encodeName(path).constData());
    cmsPipelineFree(toLab);
    cmsPipelineFree(relative);
    cmsPipelineFree(perceptual);
    cmsCloseProfile(h);
    return ok;
}


} // namespace quillon::test
