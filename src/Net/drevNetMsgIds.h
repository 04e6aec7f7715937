// The numbered messages of the network and of saved games: every id of the
// handler table once, engine and game layer, with what its record carries.
// The numbers are the wire and file format: peers and saved games rely on them.
#pragma once

// "saved" marks the messages a saved game holds as well; slots 0, 43, 46, 47, 52 and 61-64 have no message.
enum : int {
    DREVNETMSG_THINGPOS = 1,          // a thing's position and motion
    DREVNETMSG_CHAT = 2,              // a chat line to some or all players
    DREVNETMSG_SECTORFLAGS = 3,       // a sector's flags (adjoins switched with 0x80)
    DREVNETMSG_FIREPROJECTILE = 4,    // a weapon fired: the projectile's creation arguments
    DREVNETMSG_DEATH = 5,             // a thing died or was killed, with its killer and death code
    DREVNETMSG_DAMAGE = 6,            // damage dealt to a thing (taken from the host alone)
    DREVNETMSG_SETMODEL = 7,          // a thing's model by file name
    DREVNETMSG_COGMESSAGE = 8,        // a script message forwarded to the machine that runs it
    DREVNETMSG_PLAYKEY = 9,           // a keyframe started on a thing's puppet
    DREVNETMSG_PLAYSOUND = 10,        // a sound played at a thing or point (saved)
    DREVNETMSG_THINGSTATE = 11,       // a thing's state words
    DREVNETMSG_FULLTHING = 12,        // a whole thing, for a joining player (saved)
    DREVNETMSG_COGSTATE = 13,         // a script's run state, pulse, timer and symbols (saved)
    DREVNETMSG_SURFACESTATE = 14,     // a surface's flags, material, cel, texture offset and light (saved)
    DREVNETMSG_AISTATE = 15,          // an AI actor block (saved)
    DREVNETMSG_BINSTATE = 16,         // one inventory bin of a player (saved)
    DREVNETMSG_ANIMSTATE = 17,        // an animation slot (saved)
    DREVNETMSG_SECTORSTATE = 18,      // a sector's colormap, flags, light, thrust and tint (saved)
    DREVNETMSG_PUPPETSUBMODE = 19,    // a puppet submode started on a thing
    DREVNETMSG_PATHMOVE = 20,         // a path thing sent moving to a frame
    DREVNETMSG_PUPPETSTATE = 21,      // a thing's four puppet tracks and modes (saved)
    DREVNETMSG_ATTACH = 22,           // what a thing is attached to (saved)
    DREVNETMSG_TIMEREVENT = 23,       // a queued timer event (saved)
    DREVNETMSG_CAMERASTATE = 24,      // the camera state (saved)
    DREVNETMSG_TAKEITEMREQUEST = 25,  // a client asks the host to let a thing take an item
    DREVNETMSG_TAKEITEM = 26,         // the host's answer: the item is taken
    DREVNETMSG_STOPKEY = 27,          // a puppet track stopped, with its fade time
    DREVNETMSG_STOPSOUND = 28,        // a playing sound stopped or faded out
    DREVNETMSG_CREATETHING = 29,      // a thing created from a template
    DREVNETMSG_PALEFFECTS = 30,       // the palette effects and their requests (saved)
    DREVNETMSG_MUSICSTATE = 31,       // script, firing, inventory, view and music state (saved)
    DREVNETMSG_PLAYERLIST = 32,       // the host's list of the session's players
    DREVNETMSG_PLAYERINFO = 33,       // one player's number, network id and name
    DREVNETMSG_JOINREQUEST = 34,      // a client asks the host to join
    DREVNETMSG_DESTROYTHING = 35,     // a thing destroyed
    DREVNETMSG_JOINREPLY = 36,        // the host's answer and progress of a join (game layer)
    DREVNETMSG_PLAYSOUNDMODE = 37,    // a sound-class mode played at a thing
    DREVNETMSG_PING = 38,             // a ping with the pinging machine's clock
    DREVNETMSG_PONG = 39,             // the answer to a ping, the clock sent back
    DREVNETMSG_ACK = 40,              // the acknowledgement of a reliable message's sequence
    DREVNETMSG_PLAYERIDS = 41,        // the session's transport ids, host to a joining player
    DREVNETMSG_KICK = 42,             // the host tells a player to leave
    DREVNETMSG_CREATETHINGOWNED = 44, // as 29, with the creating thing
    DREVNETMSG_CREATEPROJECTILE = 45, // as 4, with the weapon's user data
    DREVNETMSG_BLADEDAMAGE = 48,      // blade collision: damage, reach, spare (game layer)
    DREVNETMSG_BLADEINFO = 49,        // blade and weapon-mesh set-up of a player or actor (game layer, saved)
    DREVNETMSG_POVSTATE = 50,         // first-person model and its puppet tracks (game layer, saved)
    DREVNETMSG_POVKEY = 51,           // a first-person keyframe played (game layer)
    DREVNETMSG_TARGETSTATE = 53,      // the HUD target marker (game layer, saved only)
    DREVNETMSG_BUBBLESTATE = 54,      // the bubble table (game layer, saved only)
    DREVNETMSG_TEXTMESSAGE = 55,      // a script text by number (game layer)
    DREVNETMSG_EPISODEENTRY = 56,     // the level number of the host's episode entry (game layer)
    DREVNETMSG_CHARACTERREQUEST = 57, // a client's character choice sent to the host (game layer)
    DREVNETMSG_CHARACTER = 58,        // the host's answer to 57, to everybody (game layer)
    DREVNETMSG_POVMODEL = 59,         // weapon mesh and twinkle counts of a thing (game layer)
    DREVNETMSG_CHARACTERCHOICE = 60,  // a player's team and personality (game layer)
};
