// The tour library and its styles, in a chunk of their own: fetched when a tour starts, not
// with the first page.
import 'driver.js/dist/driver.css';

export { driver } from 'driver.js';
