// JSON files in the data directory, written atomically (temporary file + rename).
import { promises as fs } from 'node:fs';
import path from 'node:path';

/** The parsed file, or undefined when it does not exist. Throws with the path on bad JSON. */
export async function readJsonFile(file) {
  let text;
  try {
    text = await fs.readFile(file, 'utf8');
  } catch (error) {
    if (error.code === 'ENOENT') return undefined;
    throw error;
  }
  try {
    return JSON.parse(text);
  } catch (error) {
    throw new Error(`${file}: not valid JSON (${error.message})`);
  }
}

export async function writeJsonFile(file, value, mode = 0o644) {
  await fs.mkdir(path.dirname(file), { recursive: true });
  const temporary = `${file}.${process.pid}.tmp`;
  await fs.writeFile(temporary, `${JSON.stringify(value, null, 2)}\n`, { mode });
  await fs.chmod(temporary, mode);
  await fs.rename(temporary, file);
}
