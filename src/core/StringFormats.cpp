// Every string id that the program formats, with the kinds of the arguments
// its callers pass ('d' integer, 's' text, 'f' floating point). The resource
// loader refuses a resource file whose text for one of these ids has other
// conversions; FormatStringRef refuses a call whose arguments differ.
#include <map>
#include <string>

#include "core/ResourceLibrary.h"

const std::map<int, std::string>& RegisteredFormatSignatures() {
    static const std::map<int, std::string> table = {
        {32412, "ss"},   // strategic screen: the turn caption: day name, turn name
        {32413, "s"},    // strategic screen: the campaign's first turn: the turn caption
        {32414, "s"},    // strategic screen: the campaign's end: the turn caption
        {32415, "s"},    // strategic screen: a new turn: the turn caption
        {2142, "s"},     // lobby: a host challenge: the challenger's name
        {2143, "s"},     // lobby: a join challenge: the challenger's name
        {2144, "s"},     // lobby: a host challenge declined: the user's name
        {2145, "s"},     // lobby: a join challenge declined: the user's name
        {3004, "s"},     // lobby: the user list's path (the common value)
        {3005, "s"},     // lobby: the keep-alive's path
        {3006, "s"},     // lobby: the log-out's path
        {3007, "ssss"},  // lobby: the log-in's path: common value, user, password, game
        {3009, "ssss"},  // lobby: the new account's path: common value, user, password, third entry
        {3030, "sss"},   // lobby: the forum log-in's path: common value, user, password
        {3031, "s"},     // lobby: the forum index's path
        {3032, "ss"},    // lobby: a forum page's path: common value, forum id
        {3033, "ss"},    // lobby: a topic page's path: common value, topic id
        {3034, "s"},     // lobby: the new topic's POST path
        {3035, "s"},     // lobby: the reply's POST path
        {3051, "dss"},   // lobby: the new topic's body: forum id, quoted subject, quoted text
        {3052, "ds"},    // lobby: the reply's body: topic id, quoted text
        {3050, "s"},     // lobby: the server list's path
        {28465, "s"},    // a data table file cannot be opened: path
        {28466, "s"},    // the line naming the data file a message is about: path
        {28467, "s"},    // a damaged file: name or path
        {30012, "s"},   // picture missing: "Picture:  %d" text
        {30225, "s"},   // font not installed: face name
        {30625, "ssd"},  // assertion location: file, extension, line
        {30626, "ss"},   // assertion clipboard report: message, location
        {30753, "d"},    // crash report: fault address
        {30777, "s"},    // damaged sound bank: file name
        {30934, "s"},   // cannot open file: name or path
        {31125, "s"},    // missing required folder: folder name
        {31126, "ss"},   // a folder of the player's cannot be made: path, the system's reason
        {31460, "ds"},   // a type-table lookup outside its table: row, table name
        {28573, "s"},    // map file: wrong version (path)
        {28680, "s"},    // map file: too many tile lines (path)
        {28681, "s"},    // map file: too few tile lines (path)
        {28705, "s"},    // map file or names file: size, line or value out of range, or cut short (path)
        {28706, "d"},    // line-of-sight cache build: percent done
        {28707, "s"},    // map file: empty (path)
        {28777, "ddd"},  // occupancy: removing from an empty element (kind, tile, element)
        {28778, "dd"},   // occupancy: third soldier on an element (tile, element)
        {31481, "s"},    // a saved game refused on load: file name
        {31482, "s"},    // a scenario refused at the start of a game: file name
        {30258, "dddd"},  // a display mode: width, height, bits per pixel, refresh rate
        {30593, "s"},    // a name's refused character, or its code
        {30919, "d"},    // a network peer's request: minutes
        {19466, "s"},    // a chat message without a player: text
        {19467, "ss"},   // a chat message: player, text
        {19404, ""},     // battle units: a team wiped out
        {28011, ""},     // battle units: a team's firepower has collapsed
        {28750, "s"},    // battle units: a weapon type outside the table (the data named)
        {28770, "s"},    // battle units: a leader killed (name)
        {28771, "s"},    // battle units: a leader incapacitated (name)
        {28772, "s"},    // battle units: a detached soldier's team (the old team's name)
        {28774, ""},     // battle units: a crew-inside vehicle lost
        {28775, ""},     // battle units: a vehicle or gun lost
        {28776, ""},     // battle units: a team surrenders
        {28805, ""},     // battle units: the name of a crew that lost its vehicle
        {31490, "sd"},   // battle units: a roster soldier refused (battle group, entry)
        {31491, "sd"},   // battle units: a roster vehicle refused (battle group, entry)
        {31492, "sd"},   // battle units: a roster team refused (battle group, entry)
        {32316, "sd"},   // battle units: a command team's name (team name, number)
        {32317, "s"},    // battle units: a planned position's name (team name)
        {28436, ""},     // battle radio: the enemy's armour gains the upper hand
        {28454, ""},     // battle radio: an anti-tank team aims at the vehicle
        {28455, ""},     // battle radio: anti-tank fire on the vehicle
        {28456, ""},     // battle radio: the prefix of a surrendered team's message
        {28457, ""},     // battle radio: a team changes its class
        {28795, ""},     // battle radio: a vehicle bogged down
        {28796, ""},     // battle radio: a vehicle broken down
        {28797, ""},     // battle radio: a hazard set off
        {28836, ""},     // battle radio: a gun's carriage broken down
        {28002, ""},     // battle radio: a sniper hits a member of the team
        {28010, ""},     // battle radio: the team is pinned down
        {28421, ""},     // battle radio: the team cowers under heavy fire
        {28425, "s"},    // battle radio: a soldier inspired again (name)
        {28426, "s"},    // battle radio: a soldier inspired (name)
        {28427, "s"},    // battle radio: a soldier charges (name)
        {28429, "s"},    // battle radio: a soldier rallies (name)
        {28431, "s"},    // battle radio: a soldier wavers (name)
        {28432, ""},     // battle radio: a soldier breaks and runs
        {28009, ""},     // battle radio: the team falls back
        {28420, ""},     // battle radio: the team routs
        {28423, ""},     // battle radio: the team takes cover
        {28424, ""},     // battle radio: the team goes to ground
        {28767, ""},     // battle radio: a victory location taken
        {28768, ""},     // battle radio: a victory location contested
        {28798, ""},     // battle radio: a victory location taken and the enemy has lost
        {28779, "s"},    // battle radio: air support arrived (the aircraft type's name)
        {31213, "ddd"},  // the battle clock popup: hours, minutes, seconds
        {256, "s"},      // order outcome: done (the order's name)
        {257, "s"},      // order outcome: cannot get there (the order's name)
        {258, "s"},      // order outcome: cancelled (the order's name)
        {259, "s"},      // order outcome: abandoned under fire (the order's name)
        {260, "s"},      // order outcome: taking cover (the order's name)
        {261, "s"},      // order outcome: out of time (the order's name)
        {262, "s"},      // order outcome: target lost (the order's name)
        {30995, "s"},    // order outcome: the way is blocked (the order's name)
        {2059, "s"},     // an effect sequence member missing or damaged (the member's name)
        {31395, "ss"},   // a vehicle's damage message: the team's name, the damage text (295..301)
        {562, "dd"},     // a support weapon's status: minutes and seconds until it fires
        {19599, "d"},    // debriefing: locations side 0 took after the battle: count
        {19602, "d"},    // debriefing: locations side 1 took after the battle: count
        {19593, "sfs"},  // battle controls: the terrain readout (element name, height, cover text)
        {31377, "d"},    // battle controls: a distance beside an order's line
        // Add rows above this line, one per format string id, in id order.
    };
    return table;
}
