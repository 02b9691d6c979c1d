/*
 * Prepares the parts of a new message area record and fills the record in. BuildAreaRecord takes
 * the split path, the AKA number and the creation time ready made, so a caller works them out
 * first. What the area itself does not settle comes from the import defaults.
 */
#include "import/area_construction.h"

#include "common/calendar.h"
#include "common/path_parts.h"
#include "platform/build_profile.h"

AreaPathParts SplitAreaPath(const std::string& path) {
    AreaPathParts parts;
    parts.directory = PathDirectory(path, true);
    std::string rest = path.substr(parts.directory.size());
    size_t dot = kBaseNameAtLastDot ? rest.rfind('.') : rest.find('.');
    // Without a dot the first cut keeps the whole rest. "GENERAL01.X" becomes "GENERAL01" and then
    // "GENERAL0", so names alike in their first 8 characters come out the same.
    parts.fileName = rest.substr(0, dot).substr(0, 8);
    return parts;
}

int32_t SecondsSince1970(const DateTime& t) {
    return StampOfDate({t.year, t.month, t.day, t.hour, t.minute, t.second});
}

int MatchAkaFor(const networkrec& network, const WantedAddress& wanted) {
    if (!wanted.given) return 1;
    if (!wanted.zoneOnly) {
        for (int n = 1; n <= 20; ++n) {
            const akarec& a = network.aka[n - 1];
            if (a.zone.get() == wanted.zone && a.net.get() == wanted.net && a.node.get() == wanted.node &&
                a.point.get() == wanted.point)
                return n;
        }
    }
    // A second pass, so that an earlier AKA of the same zone cannot win over a later exact one.
    // With only 2:5020/1 in the table, a wanted 2:5020/1.4 fails above on the point and gets that
    // AKA here.
    for (int n = 1; n <= 20; ++n)
        if (network.aka[n - 1].zone.get() == wanted.zone) return n;
    return 1;
}

void BuildAreaRecord(marearec& record, const SourceArea& area, const AreaPathParts& parts,
                     const ImportDefaults& defaults, int aka, int32_t created, int32_t qwkIndex) {
    record.name.set(defaults.importAreaTag != 0 ? area.tag : area.description);
    record.msgpath.set(parts.directory);
    record.filename.set(parts.fileName);
    record.infofile.set(defaults.infoFile.str());
    record.readacs.set(defaults.readAcs.str());
    record.postacs.set(defaults.postAcs.str());
    record.sysopacs.set(defaults.sysopAcs.str());
    record.netacs.set(defaults.networkAcs.str());
    record.maxmsgs = defaults.maxMessages;
    record.maxdays = defaults.maxDays;
    if (area.type == SourceAreaType::kEchomail) {
        record.flags = defaults.echoFlags;
        record.areatype = 3;
    } else {
        // Every type but echomail lands here, so a caller must sort out beforehand those that
        // should not become type 2.
        record.flags = defaults.netFlags;
        record.areatype = 2;
    }
    // Any format other than JAM gives 2, kNone and kHudson included, so the format has to be
    // settled before the call.
    record.baseformat = area.format == SourceFormat::kJam ? 1 : 2;
    record.anontype = defaults.anonymousType;
    record.posttype = defaults.postingType;
    record.origin.set(defaults.originLine.str());
    record.kludgecolor = defaults.kludgeColor;
    record.quotecolor = defaults.quoteColor;
    record.tearcolor = defaults.tearColor;
    record.origincolor = defaults.originColor;
    record.akanum = uint8_t(aka);
    record.scantype = defaults.scanType;
    record.created.set(uint32_t(created));
    record.qwkindex.set(uint32_t(qwkIndex));
    record.textcolor = defaults.textColor;
    record.anontracking = defaults.anonymousTracking;
    record.signatures = defaults.signatures;
}
