/** Games recognised by their process file name (lower case, without ".exe"). */
const GAMES: Readonly<Record<string, string>> = {
  cs2: 'CS2',
  'counter-strike global offensive': 'CS:GO',
  dota2: 'Dota 2',
  valorant: 'Valorant',
  'league of legends': 'League of Legends',
  minecraft: 'Minecraft',
  'fortniteclient-win64-shipping': 'Fortnite',
  gta5: 'GTA V',
  rustclient: 'Rust',
  'apex legends': 'Apex Legends',
  rocketleague: 'Rocket League',
  wow: 'World of Warcraft',
  eurotrucks2: 'Euro Truck Simulator 2',
  eldenring: 'Elden Ring',
  cyberpunk2077: 'Cyberpunk 2077',
  fifa24: 'EA FC 24',
  cod: 'Call of Duty',
  'among us': 'Among Us',
  overwatch: 'Overwatch',
  pubg: 'PUBG',
  'rainbow six siege': 'Rainbow Six Siege',
  steam: 'Steam',
};

/** The title of the game a process belongs to; "" when it is none of the known games. */
export function gameTitle(processName: string | null | undefined): string {
  if (!processName) return '';
  const key = processName.toLowerCase().replace(/\.exe$/, '');
  return Object.hasOwn(GAMES, key) ? (GAMES[key] ?? '') : '';
}
