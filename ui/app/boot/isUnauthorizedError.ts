import { ApiError } from '../../cloud/api/envelope';
import { isCloudHttpError } from '../../cloud/api/httpTypes';

/** A 401 from the cloud, as an envelope error or as a failed reply of the HTTP client. */
export function isUnauthorizedError(error: unknown): boolean {
  if (error instanceof ApiError) return error.httpStatus === 401;
  return isCloudHttpError(error) && error.response.status === 401;
}
