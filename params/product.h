// Product data: names, version, class identifiers and the vendor's addresses,
// for the factory's class information and the component's controller class.
// Compiled-in constants; nothing configures them at run time.
#pragma once

#include "product_config.h"
#include "vst3/types.h"
#include "vst3/uid.h"

inline constexpr vst3::Uid dataPluginCID = vst3::uidFromWords(0x178C2721, 0x95E6EEA8, 0x716FBEB2, 0x99CBB687);
inline constexpr vst3::Uid dataControllerCID = vst3::uidFromWords(0x37749A4D, 0x4AA41574, 0x17EA4DAF, 0x6C935C59);

inline constexpr char dataVendor[] = "Quenmark";
inline constexpr char dataVendorUrl[] = QF_VENDOR_URL;
inline constexpr char dataVendorEmail[] = QF_VENDOR_EMAIL;

inline constexpr char dataProductName[] = "Fernstride 2nd-order IIR filter example";
inline constexpr char dataControllerName[] = "Fernstride 2nd-order IIR filter example Controller";
inline constexpr char dataProductVersion[] = QF_VERSION;
inline constexpr char dataSubCategories[] = "Fx|Filter";
inline constexpr char dataSdkVersion[] = "VST VST 3.7.12 | Glint";

// UTF-16 forms, zero to the end of their 64 units.
inline constexpr vst3::char16 dataProductNameW[64] = u"Fernstride 2nd-order IIR filter example";
inline constexpr vst3::char16 dataVST3ControllerNameW[64] = u"Fernstride 2nd-order IIR filter example Controller";
inline constexpr vst3::char16 dataProductVersionW[64] = u"" QF_VERSION;
inline constexpr vst3::char16 dataVST3SDKVersionW[64] = u"VST 3.7.12";
